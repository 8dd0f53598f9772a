#include "editor-support/builder/Scale9SpriteLoader.h"

#include "extensions/Scale9Sprite.h"
#include "sprites-text-menus/SpriteFrame.h"

#include <cstring>

namespace builder
{

Scale9SpriteLoader* Scale9SpriteLoader::loader()
{
    auto* loader = new Scale9SpriteLoader();
    loader->autorelease();
    return loader;
}

tesmo::Node* Scale9SpriteLoader::createNode(tesmo::Node* /*parent*/, CCBReader* /*reader*/)
{
    tesmo::extension::Scale9Sprite* sprite = tesmo::extension::Scale9Sprite::create();
    if (sprite != nullptr)
        sprite->setAnchorPoint(tesmo::Vec2::ZERO);
    return sprite;
}

void Scale9SpriteLoader::onHandlePropTypeSpriteFrame(tesmo::Node* node, tesmo::Node* parent,
                                                     const char* propertyName,
                                                     tesmo::SpriteFrame* spriteFrame, CCBReader* reader)
{
    if (std::strcmp(propertyName, "spriteFrame") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::extension::Scale9Sprite*>(node))
            target->setSpriteFrame(spriteFrame);
    }
    else
        NodeLoader::onHandlePropTypeSpriteFrame(node, parent, propertyName, spriteFrame, reader);
}

void Scale9SpriteLoader::onHandlePropTypeColor3(tesmo::Node* node, tesmo::Node* parent,
                                                const char* propertyName, tesmo::Color3B color,
                                                CCBReader* reader)
{
    if (std::strcmp(propertyName, "color") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::extension::Scale9Sprite*>(node))
            target->setColor(color);
    }
    else
        NodeLoader::onHandlePropTypeColor3(node, parent, propertyName, color, reader);
}

void Scale9SpriteLoader::onHandlePropTypeByte(tesmo::Node* node, tesmo::Node* parent,
                                              const char* propertyName, unsigned char byte, CCBReader* reader)
{
    if (std::strcmp(propertyName, "opacity") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::extension::Scale9Sprite*>(node))
            target->setOpacity(byte);
    }
    else
        NodeLoader::onHandlePropTypeByte(node, parent, propertyName, byte, reader);
}

void Scale9SpriteLoader::onHandlePropTypeBlendFunc(tesmo::Node* node, tesmo::Node* parent,
                                                   const char* propertyName, tesmo::BlendFunc blendFunc,
                                                   CCBReader* reader)
{
    if (std::strcmp(propertyName, "blendFunc") == 0)
    {
    }
    else
        NodeLoader::onHandlePropTypeBlendFunc(node, parent, propertyName, blendFunc, reader);
}

void Scale9SpriteLoader::onHandlePropTypeSize(tesmo::Node* node, tesmo::Node* parent,
                                              const char* propertyName, tesmo::Size size, CCBReader* reader)
{
    if (std::strcmp(propertyName, "contentSize") == 0)
    {
    }
    else if (std::strcmp(propertyName, "preferedSize") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::extension::Scale9Sprite*>(node))
            target->setPreferredSize(size);
    }
    else
        NodeLoader::onHandlePropTypeSize(node, parent, propertyName, size, reader);
}

void Scale9SpriteLoader::onHandlePropTypeFloat(tesmo::Node* node, tesmo::Node* parent,
                                               const char* propertyName, float value, CCBReader* reader)
{
    if (std::strcmp(propertyName, "insetLeft") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::extension::Scale9Sprite*>(node))
            target->setInsetLeft(value);
    }
    else if (std::strcmp(propertyName, "insetTop") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::extension::Scale9Sprite*>(node))
            target->setInsetTop(value);
    }
    else if (std::strcmp(propertyName, "insetRight") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::extension::Scale9Sprite*>(node))
            target->setInsetRight(value);
    }
    else if (std::strcmp(propertyName, "insetBottom") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::extension::Scale9Sprite*>(node))
            target->setInsetBottom(value);
    }
    else
        NodeLoader::onHandlePropTypeFloat(node, parent, propertyName, value, reader);
}

} // namespace builder
