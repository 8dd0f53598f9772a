/*
 * Builds Sprite nodes from builder records. The node starts as an empty sprite, and its frame,
 * flip, colour, opacity and blend function are filled in by the handlers as the properties arrive.
 * Each handler offers the property to a helper that works on the Sprite type, and hands it to
 * NodeLoader when the helper reports that it was not taken.
 */
#include "editor-support/builder/SpriteLoader.h"

#include "editor-support/builder/NamedProperty.h"
#include "sprites-text-menus/Sprite.h"
#include "sprites-text-menus/SpriteFrame.h"

namespace builder
{

using tesmo::Sprite;

SpriteLoader* SpriteLoader::loader()
{
    // Autoreleased before it is returned, so the caller does not own it and must retain it to keep
    // it.
    auto* loader = new SpriteLoader();
    loader->autorelease();
    return loader;
}

tesmo::Node* SpriteLoader::createNode(tesmo::Node* /*parent*/, CCBReader* /*reader*/)
{
    return tesmo::Sprite::create();
}

void SpriteLoader::onHandlePropTypeSpriteFrame(tesmo::Node* node, tesmo::Node* parent,
                                               const char* propertyName, tesmo::SpriteFrame* spriteFrame,
                                               CCBReader* reader)
{
    const auto setFrame = [&](Sprite& target)
    {
        // A null frame leaves the sprite as it was. The test sits inside the lambda so that it
        // cannot affect whether the property counts as taken: "displayFrame" with no frame is
        // still handled here.
        if (spriteFrame != nullptr)
            target.setSpriteFrame(spriteFrame);
    };
    if (!applyNamedProperty<Sprite>(node, propertyName, "displayFrame", setFrame))
        NodeLoader::onHandlePropTypeSpriteFrame(node, parent, propertyName, spriteFrame, reader);
}

void SpriteLoader::onHandlePropTypeFlip(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                        bool* flip, CCBReader* reader)
{
    const auto setFlip = [&](Sprite& target)
    {
        // The pointer must lead to at least two bools, horizontal first: {true, false} mirrors the
        // sprite left to right and leaves it upright.
        target.setFlippedX(flip[0]);
        target.setFlippedY(flip[1]);
    };
    if (!applyNamedProperty<Sprite>(node, propertyName, "flip", setFlip))
        NodeLoader::onHandlePropTypeFlip(node, parent, propertyName, flip, reader);
}

void SpriteLoader::onHandlePropTypeColor3(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                          tesmo::Color3B color, CCBReader* reader)
{
    // No property name is given here, unlike the frame and flip handlers: the helper itself
    // decides which name it accepts.
    if (!applyColorProperty<Sprite>(node, propertyName, color))
        NodeLoader::onHandlePropTypeColor3(node, parent, propertyName, color, reader);
}

void SpriteLoader::onHandlePropTypeByte(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                        unsigned char byte, CCBReader* reader)
{
    if (!applyOpacityProperty<Sprite>(node, propertyName, byte))
        NodeLoader::onHandlePropTypeByte(node, parent, propertyName, byte, reader);
}

void SpriteLoader::onHandlePropTypeBlendFunc(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                             tesmo::BlendFunc blendFunc, CCBReader* reader)
{
    if (!applyBlendFuncProperty<Sprite>(node, propertyName, blendFunc))
        NodeLoader::onHandlePropTypeBlendFunc(node, parent, propertyName, blendFunc, reader);
}

} // namespace builder
