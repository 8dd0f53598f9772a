/*
 * Declares the NodeLoader subclass for nine-slice sprites: a factory, a node-creating hook and one
 * override for each property type the sprite treats specially. Property types without an override
 * here keep NodeLoader's handling.
 */
#pragma once

#include "editor-support/builder/NodeLoader.h"

namespace builder
{

// Loads "CCScale9Sprite" records; the size comes from "preferedSize" only.
class Scale9SpriteLoader : public NodeLoader
{
public:
    static Scale9SpriteLoader* loader();

    ~Scale9SpriteLoader() override = default;

protected:
    tesmo::Node* createNode(tesmo::Node* parent, CCBReader* reader) override;
    void onHandlePropTypeSpriteFrame(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                     tesmo::SpriteFrame* spriteFrame, CCBReader* reader) override;
    void onHandlePropTypeColor3(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                tesmo::Color3B color, CCBReader* reader) override;
    void onHandlePropTypeByte(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                              unsigned char byte, CCBReader* reader) override;
    // Overridden to stop "blendFunc" from reaching the base class; other names pass through.
    void onHandlePropTypeBlendFunc(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                   tesmo::BlendFunc blendFunc, CCBReader* reader) override;
    // Handles two names differently: "preferedSize" (spelled that way in the records) sets the
    // preferred size, while "contentSize" is dropped.
    void onHandlePropTypeSize(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                              tesmo::Size size, CCBReader* reader) override;
    // Serves the four insets, left, top, right and bottom, and passes other floats on.
    void onHandlePropTypeFloat(tesmo::Node* node, tesmo::Node* parent, const char* propertyName, float value,
                               CCBReader* reader) override;
};

} // namespace builder
