/*
 * Creates image menu items and gives them their frames for the normal, selected and disabled
 * states. The sprite frame handler walks a table that pairs each property name with a setter, and
 * passes names outside the table to the base.
 */
#include "editor-support/builder/MenuItemImageLoader.h"

#include "editor-support/builder/NamedProperty.h"
#include "sprites-text-menus/MenuItemImage.h"
#include "sprites-text-menus/SpriteFrame.h"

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
    using tesmo::MenuItemImage;
    // One row of the table: a property name and the member function that takes its frame.
    struct FrameProperty
    {
        const char* name;
        void (MenuItemImage::*set)(tesmo::SpriteFrame*);
    };
    // A further frame property needs just a new row here; the names must differ, as the first
    // match ends the search.
    static constexpr FrameProperty kFrames[] = {
        {"normalSpriteFrame", &MenuItemImage::setNormalSpriteFrame},
        {"selectedSpriteFrame", &MenuItemImage::setSelectedSpriteFrame},
        {"disabledSpriteFrame", &MenuItemImage::setDisabledSpriteFrame},
    };
    for (const FrameProperty& frame : kFrames)
    {
        // A frame that is not found changes nothing.
        const auto setFrame = [&](MenuItemImage& target)
        {
            if (spriteFrame != nullptr)
                (target.*frame.set)(spriteFrame);
        };
        // True means the name matched, even when the frame was null. For "selectedSpriteFrame" the
        // first row gives false, the second true, and the third is not compared.
        if (applyNamedProperty<MenuItemImage>(node, propertyName, frame.name, setFrame))
            return;
    }
    MenuItemLoader::onHandlePropTypeSpriteFrame(node, parent, propertyName, spriteFrame, reader);
}

} // namespace builder
