/*
 * Finds the first widget in a tree that meets a condition, with one recursive template shared by
 * the three public searches, which differ only in the predicate they pass.
 */
#include "ui/Helper.h"

#include "ui/Widget.h"

namespace tesmo::ui
{

namespace
{

template <typename Matches>
Widget* seekWidget(Widget* root, const Matches& matches)
{
    if (root == nullptr)
        return nullptr;
    if (matches(root))
        return root;
    for (Node* child : root->getChildren())
    {
        // A child that is no widget becomes null in the cast and ends at the null check above.
        if (Widget* found = seekWidget(dynamic_cast<Widget*>(child), matches))
            return found;
    }
    return nullptr;
}

} // namespace

Widget* Helper::seekWidgetByTag(Widget* root, int tag)
{
    return seekWidget(root, [tag](Widget* widget) { return widget->getTag() == tag; });
}

Widget* Helper::seekWidgetByName(Widget* root, const std::string& name)
{
    return seekWidget(root, [&name](Widget* widget) { return widget->getName() == name; });
}

Widget* Helper::seekActionWidgetByActionTag(Widget* root, int tag)
{
    return seekWidget(root, [tag](Widget* widget) { return widget->getActionTag() == tag; });
}

} // namespace tesmo::ui
