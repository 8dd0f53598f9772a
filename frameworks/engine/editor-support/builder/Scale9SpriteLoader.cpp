/*
 * Builds Scale9Sprite nodes from builder records and applies their properties. Each handler
 * compares the property name with those it knows and sets the value on the node; a name it does
 * not know goes on to the same handler in NodeLoader, so the common node properties still work.
 * Two names are swallowed on purpose and reach neither the sprite nor the base class. The loader
 * keeps no state of its own, and all results go into the node passed in.
 */
#include "editor-support/builder/Scale9SpriteLoader.h"

#include "editor-support/builder/NamedProperty.h"
#include "extensions/Scale9Sprite.h"
#include "sprites-text-menus/SpriteFrame.h"

#include <cstring>

namespace builder
{

using tesmo::extension::Scale9Sprite;

Scale9SpriteLoader* Scale9SpriteLoader::loader()
{
    // The loader is handed to the autorelease pool, so a caller that keeps it must retain it.
    auto* loader = new Scale9SpriteLoader();
    loader->autorelease();
    return loader;
}

tesmo::Node* Scale9SpriteLoader::createNode(tesmo::Node* /*parent*/, CCBReader* /*reader*/)
{
    tesmo::extension::Scale9Sprite* sprite = tesmo::extension::Scale9Sprite::create();
    // The zero anchor is set at creation, before properties are handled, so it serves as the
    // starting value. If creation fails, the null is returned as it is.
    if (sprite != nullptr)
        sprite->setAnchorPoint(tesmo::Vec2::ZERO);
    return sprite;
}

void Scale9SpriteLoader::onHandlePropTypeSpriteFrame(tesmo::Node* node, tesmo::Node* parent,
                                                     const char* propertyName,
                                                     tesmo::SpriteFrame* spriteFrame, CCBReader* reader)
{
    // The lambda runs on the node as a Scale9Sprite. A false result means the property was not
    // taken here, and only then does the base class see it.
    if (!applyNamedProperty<Scale9Sprite>(node, propertyName, "spriteFrame",
                                          [&](Scale9Sprite& target) { target.setSpriteFrame(spriteFrame); }))
        NodeLoader::onHandlePropTypeSpriteFrame(node, parent, propertyName, spriteFrame, reader);
}

void Scale9SpriteLoader::onHandlePropTypeColor3(tesmo::Node* node, tesmo::Node* parent,
                                                const char* propertyName, tesmo::Color3B color,
                                                CCBReader* reader)
{
    if (!applyColorProperty<Scale9Sprite>(node, propertyName, color))
        NodeLoader::onHandlePropTypeColor3(node, parent, propertyName, color, reader);
}

void Scale9SpriteLoader::onHandlePropTypeByte(tesmo::Node* node, tesmo::Node* parent,
                                              const char* propertyName, unsigned char byte, CCBReader* reader)
{
    if (!applyOpacityProperty<Scale9Sprite>(node, propertyName, byte))
        NodeLoader::onHandlePropTypeByte(node, parent, propertyName, byte, reader);
}

void Scale9SpriteLoader::onHandlePropTypeBlendFunc(tesmo::Node* node, tesmo::Node* parent,
                                                   const char* propertyName, tesmo::BlendFunc blendFunc,
                                                   CCBReader* reader)
{
    // The sprite blends as its image does: the name is taken and its value ignored.
    if (std::strcmp(propertyName, "blendFunc") != 0)
        NodeLoader::onHandlePropTypeBlendFunc(node, parent, propertyName, blendFunc, reader);
}

void Scale9SpriteLoader::onHandlePropTypeSize(tesmo::Node* node, tesmo::Node* parent,
                                              const char* propertyName, tesmo::Size size, CCBReader* reader)
{
    // The sprite's size comes from "preferedSize"; its "contentSize" is taken and ignored.
    if (std::strcmp(propertyName, "contentSize") == 0)
        return;
    // This test must come after the "contentSize" one: that name matches nothing here and would
    // otherwise fall through to the base class.
    if (!applyNamedProperty<Scale9Sprite>(node, propertyName, "preferedSize",
                                          [&](Scale9Sprite& target) { target.setPreferredSize(size); }))
        NodeLoader::onHandlePropTypeSize(node, parent, propertyName, size, reader);
}

void Scale9SpriteLoader::onHandlePropTypeFloat(tesmo::Node* node, tesmo::Node* parent,
                                               const char* propertyName, float value, CCBReader* reader)
{
    // Pairs a property name with the setter it drives, so one loop serves all four insets. A
    // further float property with a plain setter needs just another row.
    struct Inset
    {
        const char* name;
        void (Scale9Sprite::*set)(float);
    };
    static constexpr Inset kInsets[] = {
        {"insetLeft", &Scale9Sprite::setInsetLeft},
        {"insetTop", &Scale9Sprite::setInsetTop},
        {"insetRight", &Scale9Sprite::setInsetRight},
        {"insetBottom", &Scale9Sprite::setInsetBottom},
    };
    for (const Inset& inset : kInsets)
    {
        // With "insetTop", the first row does not match, the second calls setInsetTop(value), and
        // the return skips the remaining rows and the base class.
        if (applyNamedProperty<Scale9Sprite>(node, propertyName, inset.name,
                                             [&](Scale9Sprite& target) { (target.*inset.set)(value); }))
            return;
    }
    // Reached only when no row took the property, so an inset never arrives at the base class as
    // well.
    NodeLoader::onHandlePropTypeFloat(node, parent, propertyName, value, reader);
}

} // namespace builder
