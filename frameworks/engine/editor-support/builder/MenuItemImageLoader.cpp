#include "editor-support/builder/MenuItemImageLoader.h"

#include "sprites-text-menus/MenuItemImage.h"
#include "sprites-text-menus/SpriteFrame.h"

#include <cstring>

namespace builder
{

MenuItemImageLoader* MenuItemImageLoader::loader()
{
    auto* loader = new MenuItemImageLoader();
    loader->autorelease();
    return loader;
}

tesmo::Node* MenuItemImageLoader::createNode(tesmo::Node* /*parent*/, CCBReader* /*reader*/)
{
    return tesmo::MenuItemImage::create();
}

void MenuItemImageLoader::onHandlePropTypeSpriteFrame(tesmo::Node* node, tesmo::Node* parent,
                                                      const char* propertyName,
                                                      tesmo::SpriteFrame* spriteFrame, CCBReader* reader)
{
    if (std::strcmp(propertyName, "normalSpriteFrame") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::MenuItemImage*>(node))
        {
            if (spriteFrame != nullptr)
                target->setNormalSpriteFrame(spriteFrame);
        }
    }
    else if (std::strcmp(propertyName, "selectedSpriteFrame") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::MenuItemImage*>(node))
        {
            if (spriteFrame != nullptr)
                target->setSelectedSpriteFrame(spriteFrame);
        }
    }
    else if (std::strcmp(propertyName, "disabledSpriteFrame") == 0)
    {
        if (auto* target = dynamic_cast<tesmo::MenuItemImage*>(node))
        {
            if (spriteFrame != nullptr)
                target->setDisabledSpriteFrame(spriteFrame);
        }
    }
    else
        MenuItemLoader::onHandlePropTypeSpriteFrame(node, parent, propertyName, spriteFrame, reader);
}

} // namespace builder
