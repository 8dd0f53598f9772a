/*
 * Creates menus with a zero content size; the layer switches and the common node properties come
 * from the base loaders.
 */
#include "editor-support/builder/MenuLoader.h"

#include "sprites-text-menus/Menu.h"

#include <cstring>

namespace builder
{

MenuLoader* MenuLoader::loader()
{
    auto* loader = new MenuLoader();
    loader->autorelease();
    return loader;
}

tesmo::Node* MenuLoader::createNode(tesmo::Node* /*parent*/, CCBReader* /*reader*/)
{
    tesmo::Menu* menu = tesmo::Menu::create();
    if (menu != nullptr)
        menu->setContentSize(tesmo::Size::ZERO);
    return menu;
}

} // namespace builder
