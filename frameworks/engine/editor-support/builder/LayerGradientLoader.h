/*
 * Declares the loader for gradient layers, which extends LayerLoader with handlers for the
 * properties a gradient has at its two ends and along its direction. Overrides take the same
 * arguments as the base handlers, so that a name they do not know can be passed on unchanged.
 */
#pragma once

#include "editor-support/builder/LayerLoader.h"

namespace builder
{

// Loads "CCLayerGradient" records; "color" and "opacity" are the base's.
class LayerGradientLoader : public LayerLoader
{
public:
    static LayerGradientLoader* loader();

    ~LayerGradientLoader() override = default;

protected:
    tesmo::Node* createNode(tesmo::Node* parent, CCBReader* reader) override;
    void onHandlePropTypeColor3(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                tesmo::Color3B color, CCBReader* reader) override;
    void onHandlePropTypeByte(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                              unsigned char byte, CCBReader* reader) override;
    void onHandlePropTypeBlendFunc(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                   tesmo::BlendFunc blendFunc, CCBReader* reader) override;
    // Needed for the gradient's direction, which arrives as a point property just as the anchor
    // point does.
    void onHandlePropTypePoint(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                               tesmo::Vec2 point, CCBReader* reader) override;
};

} // namespace builder
