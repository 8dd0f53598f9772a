#pragma once

#include "sprites-text-menus/MenuItemLabel.h"

namespace tesmo
{

// A label item of its own type for older scripts; nothing creates one.
class MenuItemAtlasFont : public MenuItemLabel
{
protected:
    MenuItemAtlasFont() = default;
};

} // namespace tesmo
