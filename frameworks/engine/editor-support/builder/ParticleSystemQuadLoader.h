/*
 * Declares the loader for particle-system records. It extends NodeLoader in two ways: one hook
 * creates the node, and the others each receive property values of one type, from labelled
 * integers and points to colours, blend functions and textures. The overrides are protected, so
 * outside code uses the class through NodeLoader's interface after getting an instance from the
 * static factory.
 */
#pragma once

#include "editor-support/builder/NodeLoader.h"

namespace builder
{

// Loads "CCParticleSystemQuad" records.
class ParticleSystemQuadLoader : public NodeLoader
{
public:
    static ParticleSystemQuadLoader* loader();

    ~ParticleSystemQuadLoader() override = default;

protected:
    tesmo::Node* createNode(tesmo::Node* parent, CCBReader* reader) override;
    void onHandlePropTypeIntegerLabeled(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                        int integerLabeled, CCBReader* reader) override;
    void onHandlePropTypePoint(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                               tesmo::Vec2 point, CCBReader* reader) override;
    void onHandlePropTypeFloat(tesmo::Node* node, tesmo::Node* parent, const char* propertyName, float value,
                               CCBReader* reader) override;
    void onHandlePropTypeInteger(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                 int integer, CCBReader* reader) override;
    // The pointer carries no length, so the code that fills the floats and the code that reads
    // them must agree on how many there are.
    void onHandlePropTypeFloatVar(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                  float* floatVar, CCBReader* reader) override;
    // The colour also arrives by pointer, unlike the point and the blend function, which are
    // passed by value.
    void onHandlePropTypeColor4FVar(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                    tesmo::Color4F* colorVar, CCBReader* reader) override;
    void onHandlePropTypeBlendFunc(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                   tesmo::BlendFunc blendFunc, CCBReader* reader) override;
    void onHandlePropTypeTexture(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                 tesmo::Texture2D* texture, CCBReader* reader) override;
};

} // namespace builder
