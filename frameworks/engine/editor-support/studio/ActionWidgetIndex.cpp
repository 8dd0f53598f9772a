/*
 * Answers searches for widgets by action tag, from a map while a reading of the same root lives
 * and by a fresh tree search otherwise. Readings form a per-thread stack: each one that makes an
 * index remembers the one before and puts it back when it ends, so they must end in reverse order.
 * The map is filled by the first search, not when the reading starts.
 */
#include "editor-support/studio/ActionWidgetIndex.h"

#include "ui/Helper.h"
#include "ui/Widget.h"

#include <vector>

namespace studio
{

namespace
{

// The index of the innermost reading on this thread.
thread_local ActionWidgetIndex* t_reading = nullptr;

} // namespace

ActionWidgetIndex::Reading::Reading(tesmo::Ref* root)
{
    auto* widget = dynamic_cast<tesmo::ui::Widget*>(root);
    // Without an index of its own, the reading also leaves the stack alone when it ends.
    if (widget == nullptr || (t_reading != nullptr && t_reading->_root == widget))
        return;
    _own = std::make_unique<ActionWidgetIndex>(widget);
    _outer = t_reading;
    t_reading = _own.get();
}

ActionWidgetIndex::Reading::~Reading()
{
    if (_own == nullptr)
        return;
    t_reading = _outer;
}

tesmo::ui::Widget* ActionWidgetIndex::find(tesmo::ui::Widget* root, int tag)
{
    if (root == nullptr)
        return nullptr;
    if (t_reading == nullptr || t_reading->_root != root)
        return tesmo::ui::Helper::seekActionWidgetByActionTag(root, tag);
    t_reading->take();
    const auto found = t_reading->_widgetOfTag.find(tag);
    return found != t_reading->_widgetOfTag.end() ? found->second : nullptr;
}

ActionWidgetIndex::ActionWidgetIndex(tesmo::ui::Widget* root) : _root(root)
{
    _root->retain();
}

ActionWidgetIndex::~ActionWidgetIndex()
{
    _root->release();
}

// A stack of its own, children pushed last first, visits in the helper's order at any depth.
void ActionWidgetIndex::take()
{
    if (_taken)
        return;
    _taken = true;
    std::vector<tesmo::ui::Widget*> pending{_root};
    while (!pending.empty())
    {
        tesmo::ui::Widget* widget = pending.back();
        pending.pop_back();
        // try_emplace keeps the first entry: of two widgets with tag 7, the one met earlier in
        // pre-order wins.
        _widgetOfTag.try_emplace(widget->getActionTag(), widget);
        const auto& children = widget->getChildren();
        for (auto child = children.rbegin(); child != children.rend(); ++child)
        {
            // A child that is no widget is skipped with everything below it.
            if (auto* childWidget = dynamic_cast<tesmo::ui::Widget*>(*child))
                pending.push_back(childWidget);
        }
    }
}

} // namespace studio
