#pragma once

#include <string>

namespace tesmo::ui
{

class Widget;

// Searches of a widget tree: the root first, then each widget child in child
// order with its own subtree; children that are not widgets are not entered.
class Helper
{
public:
    static Widget* seekWidgetByTag(Widget* root, int tag);
    static Widget* seekWidgetByName(Widget* root, const std::string& name);
    static Widget* seekActionWidgetByActionTag(Widget* root, int tag);
};

} // namespace tesmo::ui
