/*
 * Declares the loader for image menu items: it adds node creation and sprite frames, while the
 * callback and the enabled switch are inherited from MenuItemLoader.
 */
#pragma once

#include "editor-support/builder/MenuItemLoader.h"

namespace builder
{

// Loads "CCMenuItemImage" records.
class MenuItemImageLoader : public MenuItemLoader
{
public:
    static MenuItemImageLoader* loader();

    ~MenuItemImageLoader() override = default;

protected:
    tesmo::Node* createNode(tesmo::Node* parent, CCBReader* reader) override;
    void onHandlePropTypeSpriteFrame(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                     tesmo::SpriteFrame* spriteFrame, CCBReader* reader) override;
};

} // namespace builder
