/*
 * Declares the NodeLoader subclass for plain sprites, with a factory, a creation hook and
 * overrides for the property types that a sprite applies itself.
 */
#pragma once

#include "editor-support/builder/NodeLoader.h"

namespace builder
{

// Loads "CCSprite" records.
class SpriteLoader : public NodeLoader
{
public:
    static SpriteLoader* loader();

    ~SpriteLoader() override = default;

protected:
    tesmo::Node* createNode(tesmo::Node* parent, CCBReader* reader) override;
    // Applies "displayFrame"; a null frame changes nothing on the sprite.
    void onHandlePropTypeSpriteFrame(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                     tesmo::SpriteFrame* spriteFrame, CCBReader* reader) override;
    // The flip pointer stands for two values, first the X flip and then the Y flip, and both are
    // read.
    void onHandlePropTypeFlip(tesmo::Node* node, tesmo::Node* parent, const char* propertyName, bool* flip,
                              CCBReader* reader) override;
    void onHandlePropTypeColor3(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                tesmo::Color3B color, CCBReader* reader) override;
    void onHandlePropTypeByte(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                              unsigned char byte, CCBReader* reader) override;
    // Unlike Scale9SpriteLoader, which ignores the recorded blend function, this loader applies it
    // to the sprite.
    void onHandlePropTypeBlendFunc(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                   tesmo::BlendFunc blendFunc, CCBReader* reader) override;
};

} // namespace builder
