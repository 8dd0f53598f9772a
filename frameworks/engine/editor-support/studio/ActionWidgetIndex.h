#pragma once

#include "core/Ref.h"

#include <memory>
#include <unordered_map>

namespace tesmo::ui
{
class Widget;
} // namespace tesmo::ui

namespace studio
{

// The widgets of a layout by action tag, taken in one walk for a whole read of its action lists,
// so that a list of many nodes over a tree of many widgets costs their sum, not their product. A
// tag gives the widget the helper's search finds first: pre-order, entering widgets only.
class ActionWidgetIndex
{
public:
    // While a reading lives, searches under its root go through one index, taken at the first
    // search; nothing done within a reading adds or removes widgets. A reading inside another
    // under the same root shares the outer one's index.
    class Reading
    {
    public:
        explicit Reading(tesmo::Ref* root);
        ~Reading();
        Reading(const Reading&) = delete;
        Reading& operator=(const Reading&) = delete;

    private:
        std::unique_ptr<ActionWidgetIndex> _own;
        ActionWidgetIndex* _outer = nullptr;
    };

    // The widget of that action tag under root, or null: from the index of a reading of root when
    // one lives, otherwise by the helper's search.
    static tesmo::ui::Widget* find(tesmo::ui::Widget* root, int tag);

    explicit ActionWidgetIndex(tesmo::ui::Widget* root);
    ~ActionWidgetIndex();
    ActionWidgetIndex(const ActionWidgetIndex&) = delete;
    ActionWidgetIndex& operator=(const ActionWidgetIndex&) = delete;

private:
    void take();

    // Held for the reading: the index keeps pointers to the widgets of its tree.
    tesmo::ui::Widget* _root;
    bool _taken = false;
    std::unordered_map<int, tesmo::ui::Widget*> _widgetOfTag;
};

} // namespace studio
