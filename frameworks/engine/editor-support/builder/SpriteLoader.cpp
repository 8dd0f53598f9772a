#include "editor-support/builder/SpriteLoader.h"

#include "sprites-text-menus/Sprite.h"
#include "sprites-text-menus/SpriteFrame.h"

#include <cstring>

namespace builder
{

SpriteLoader* SpriteLoader::loader()
{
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
    if (std::strcmp(propertyName, "displayFrame") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::Sprite*>(node))
        {
            if (spriteFrame != nullptr)
                target->setSpriteFrame(spriteFrame);
        }
    }
    else
        NodeLoader::onHandlePropTypeSpriteFrame(node, parent, propertyName, spriteFrame, reader);
}

void SpriteLoader::onHandlePropTypeFlip(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                        bool* flip, CCBReader* reader)
{
    if (std::strcmp(propertyName, "flip") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::Sprite*>(node))
        {
            target->setFlippedX(flip[0]);
            target->setFlippedY(flip[1]);
        }
    }
    else
        NodeLoader::onHandlePropTypeFlip(node, parent, propertyName, flip, reader);
}

void SpriteLoader::onHandlePropTypeColor3(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                          tesmo::Color3B color, CCBReader* reader)
{
    if (std::strcmp(propertyName, "color") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::Sprite*>(node))
            target->setColor(color);
    }
    else
        NodeLoader::onHandlePropTypeColor3(node, parent, propertyName, color, reader);
}

void SpriteLoader::onHandlePropTypeByte(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                        unsigned char byte, CCBReader* reader)
{
    if (std::strcmp(propertyName, "opacity") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::Sprite*>(node))
            target->setOpacity(byte);
    }
    else
        NodeLoader::onHandlePropTypeByte(node, parent, propertyName, byte, reader);
}

void SpriteLoader::onHandlePropTypeBlendFunc(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                             tesmo::BlendFunc blendFunc, CCBReader* reader)
{
    if (std::strcmp(propertyName, "blendFunc") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::Sprite*>(node))
            target->setBlendFunc(blendFunc);
    }
    else
        NodeLoader::onHandlePropTypeBlendFunc(node, parent, propertyName, blendFunc, reader);
}

} // namespace builder
