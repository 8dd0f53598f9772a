// The focus search of a layout: handing the focus into its children, or moving
// it along its own row or column.
#include "ui/Layout.h"

#include "ui/LayoutParameter.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace tesmo::ui
{

namespace
{

// How a layout was entered in one search. A search may come back into a layout
// it started in (a loop wrapping around into the row it left), but entering it
// again the same way would go round for ever, so that ends the search with the
// focus unchanged.
struct FocusSearchEntry
{
    const Layout* layout;
    bool passing;
    const Widget* current;

    bool operator==(const FocusSearchEntry&) const = default;
};

// One record serves all layouts, because a search hops between them through nested calls. depth
// counts the findNextFocusedWidget calls of layouts now on the stack.
struct FocusSearchState
{
    int depth = 0;
    std::vector<FocusSearchEntry> entered;
};

FocusSearchState& focusSearchState()
{
    static FocusSearchState state;
    return state;
}

class FocusSearchScope
{
public:
    FocusSearchScope()
    {
        FocusSearchState& state = focusSearchState();
        // Only the outermost call starts a fresh list; clearing it in a nested one would make
        // enter forget where the search has been.
        if (state.depth++ == 0)
            state.entered.clear();
    }
    ~FocusSearchScope()
    {
        FocusSearchState& state = focusSearchState();
        if (--state.depth == 0)
            state.entered.clear();
    }
    // A copy would lower depth a second time when destroyed.
    FocusSearchScope(const FocusSearchScope&) = delete;
    FocusSearchScope& operator=(const FocusSearchScope&) = delete;

    // False when the layout was entered the same way before in this search.
    static bool enter(const FocusSearchEntry& entry)
    {
        FocusSearchState& state = focusSearchState();
        if (std::find(state.entered.begin(), state.entered.end(), entry) != state.entered.end())
            return false;
        state.entered.push_back(entry);
        return true;
    }
};

bool isFocusEnabledWidget(Node* node)
{
    // dynamic_cast gives null for a null node as well as for a node that is no widget, so both
    // count as not focusable.
    auto* widget = dynamic_cast<Widget*>(node);
    return widget != nullptr && widget->isFocusEnabled();
}

ssize_t indexOfChild(const Vector<Node*>& children, Node* child)
{
    for (size_t i = 0; i < children.size(); ++i)
    {
        if (children.at(i) == child)
            return static_cast<ssize_t>(i);
    }
    return -1;
}

// Distances are compared as whole numbers, truncated in floating point so huge or NaN values stay floats.
float truncatedDistance(const Vec2& a, const Vec2& b)
{
    return std::trunc((a - b).length());
}

} // namespace

Widget* Layout::findNextFocusedWidget(FocusDirection direction, Widget* current)
{
    // The flag is an instruction for this one call; whatever the call returns, it
    // must not swallow the next key.
    const bool passing = _isFocusPassing;
    // Cleared before the nested calls below, since the search may come back and raise it again on
    // this same layout.
    _isFocusPassing = false;
    FocusSearchScope scope;
    if (!FocusSearchScope::enter({this, passing, current}))
        return _focusedWidget;

    // Here the layout has the focus or was handed it, so the target is sought inside. Otherwise
    // current marks the place to move on from.
    if (passing || isFocused())
    {
        auto* parentLayout = dynamic_cast<Layout*>(_parent);
        if (_passFocusToChild)
        {
            Widget* widget = passFocusToChild(direction, current);
            if (widget == nullptr)
                return nullptr;
            // A layout is no plain widget to stop at, so the search is handed up while there is a
            // parent layout.
            if (dynamic_cast<Layout*>(widget) != nullptr && parentLayout != nullptr)
            {
                parentLayout->_isFocusPassing = true;
                return parentLayout->findNextFocusedWidget(direction, this);
            }
            return widget;
        }
        if (parentLayout == nullptr)
            return this;
        parentLayout->_isFocusPassing = true;
        return parentLayout->findNextFocusedWidget(direction, this);
    }

    if (current == nullptr)
        return nullptr;
    // A plain widget without the focus is handed back as it is. Layouts are let through, because
    // they pass themselves as current when they send the search upwards.
    if (!current->isFocused() && dynamic_cast<Layout*>(current) == nullptr)
        return current;

    // Used for a key across this layout's axis. Take RIGHT in a column that is the last child of
    // an outermost row: nothing lies further right, so current is returned unless an ancestor
    // loops horizontally. In other cases the base class carries the search on from this layout.
    auto leave = [&]() -> Widget*
    {
        if (isLastWidgetInContainer(this, direction) && !isWidgetAncestorSupportLoopFocus(current, direction))
            return current;
        return Widget::findNextFocusedWidget(direction, this);
    };
    const bool horizontalMove = direction == FocusDirection::LEFT || direction == FocusDirection::RIGHT;
    const bool backwards = direction == FocusDirection::LEFT || direction == FocusDirection::UP;
    switch (_layoutType)
    {
    case Type::HORIZONTAL:
        if (!horizontalMove)
            return leave();
        return backwards ? getPreviousFocusedWidget(direction, current) : getNextFocusedWidget(direction, current);
    case Type::VERTICAL:
        if (horizontalMove)
            return leave();
        return backwards ? getPreviousFocusedWidget(direction, current) : getNextFocusedWidget(direction, current);
    default:
        return current;
    }
}

// Chooses a child by its distance from the focused widget. A child layout is only handed the
// search, so the focus event is sent by the layout whose plain widget is finally reached. With no
// focusable direct child, the layout returns itself.
Widget* Layout::passFocusToChild(FocusDirection direction, Widget* current)
{
    if (!checkFocusEnabledChild())
        return this;
    // Distances start from the focused widget, because current may be this very layout.
    Widget* previous = _focusedWidget;
    findProperSearchingFunctor(direction, previous);
    const int index = onPassFocusToChild ? onPassFocusToChild(direction, previous) : 0;
    Widget* widget = getChildWidgetByIndex(index);
    if (auto* layout = dynamic_cast<Layout*>(widget))
    {
        layout->_isFocusPassing = true;
        return layout->findNextFocusedWidget(direction, layout);
    }
    dispatchFocusEvent(current, widget);
    return widget;
}

bool Layout::checkFocusEnabledChild() const
{
    return std::any_of(_children.begin(), _children.end(), isFocusEnabledWidget);
}

// Rebinds onPassFocusToChild by where the first plain widget inside lies: nearest search if it
// lies in the direction of the move, farthest if not. For LEFT from x = 300, a first widget at x =
// 100 gives nearest, one at x = 500 farthest, as when a loop wraps round. Without a focused widget
// or a plain widget inside, the functor already bound stays.
void Layout::findProperSearchingFunctor(FocusDirection direction, Widget* baseWidget)
{
    if (baseWidget == nullptr)
        return;
    Widget* firstWidget = findFirstNonLayoutWidget();
    if (firstWidget == nullptr)
        return;
    const Vec2 base = getWorldCenterPoint(baseWidget);
    const Vec2 first = getWorldCenterPoint(firstWidget);
    bool nearest = true;
    switch (direction)
    {
    case FocusDirection::LEFT: nearest = first.x < base.x; break;
    case FocusDirection::RIGHT: nearest = !(first.x < base.x); break;
    case FocusDirection::UP: nearest = first.y > base.y; break;
    case FocusDirection::DOWN: nearest = first.y < base.y; break;
    }
    if (nearest)
        onPassFocusToChild = [this](FocusDirection d, Widget* w) { return findNearestChildWidgetIndex(d, w); };
    else
        onPassFocusToChild = [this](FocusDirection d, Widget* w) { return findFarestChildWidgetIndex(d, w); };
}

// A child layout is measured by its closest content, not by its own centre. Lengths of 40, 25 and
// 25 give index 1, as the strict comparison keeps the earlier child on a tie.
int Layout::findNearestChildWidgetIndex(FocusDirection direction, Widget* baseWidget)
{
    if (baseWidget == nullptr || baseWidget == this)
        return findFirstFocusEnabledWidgetIndex();
    const int directionNumber = static_cast<int>(direction);
    // The direction is only checked for range; the choice rests on distance alone.
    if (directionNumber < 0 || directionNumber > 3)
        return 0;
    const Vec2 base = getWorldCenterPoint(baseWidget);
    float best = FLT_MAX;
    int found = 0;
    for (size_t i = 0; i < _children.size(); ++i)
    {
        auto* widget = dynamic_cast<Widget*>(_children.at(i));
        if (widget == nullptr || !widget->isFocusEnabled())
            continue;
        auto* layout = dynamic_cast<Layout*>(widget);
        const float length = layout != nullptr ? layout->calculateNearestDistance(baseWidget)
                                               : (getWorldCenterPoint(widget) - base).length();
        if (length < best)
        {
            best = length;
            found = static_cast<int>(i);
        }
    }
    return found;
}

int Layout::findFarestChildWidgetIndex(FocusDirection direction, Widget* baseWidget)
{
    if (baseWidget == nullptr || baseWidget == this)
        return findFirstFocusEnabledWidgetIndex();
    const int directionNumber = static_cast<int>(direction);
    if (directionNumber < 0 || directionNumber > 3)
        return 0;
    const Vec2 base = getWorldCenterPoint(baseWidget);
    // Starting below zero lets a length of 0 win. A child layout with nothing focusable inside
    // answers this same value and so is not picked.
    float best = -FLT_MAX;
    int found = 0;
    for (size_t i = 0; i < _children.size(); ++i)
    {
        auto* widget = dynamic_cast<Widget*>(_children.at(i));
        if (widget == nullptr || !widget->isFocusEnabled())
            continue;
        auto* layout = dynamic_cast<Layout*>(widget);
        const float length = layout != nullptr ? layout->calculateFarestDistance(baseWidget)
                                               : (getWorldCenterPoint(widget) - base).length();
        if (length > best)
        {
            best = length;
            found = static_cast<int>(i);
        }
    }
    return found;
}

// Goes down into child layouts even if they are not focusable themselves. FLT_MAX means nothing
// focusable was found; truncation leaves it unchanged, so it passes up through nested layouts and
// cannot win the strict comparison in findNearestChildWidgetIndex.
float Layout::calculateNearestDistance(Widget* baseWidget)
{
    float distance = FLT_MAX;
    const Vec2 base = getWorldCenterPoint(baseWidget);
    for (Node* child : _children)
    {
        float length;
        if (auto* layout = dynamic_cast<Layout*>(child))
            length = std::trunc(layout->calculateNearestDistance(baseWidget));
        else if (isFocusEnabledWidget(child))
            length = truncatedDistance(getWorldCenterPoint(static_cast<Widget*>(child)), base);
        else
            continue;
        // Lengths of 40.7 and 40.2 both arrive as 40, so the earlier child is kept.
        if (length < distance)
            distance = length;
    }
    return distance;
}

float Layout::calculateFarestDistance(Widget* baseWidget)
{
    float distance = -FLT_MAX;
    const Vec2 base = getWorldCenterPoint(baseWidget);
    for (Node* child : _children)
    {
        float length;
        if (auto* layout = dynamic_cast<Layout*>(child))
            length = std::trunc(layout->calculateFarestDistance(baseWidget));
        else if (isFocusEnabledWidget(child))
            length = truncatedDistance(getWorldCenterPoint(static_cast<Widget*>(child)), base);
        else
            continue;
        if (length > distance)
            distance = length;
    }
    return distance;
}

// 0 also stands for no match, which is why passFocusToChild asks checkFocusEnabledChild first.
int Layout::findFirstFocusEnabledWidgetIndex() const
{
    for (size_t i = 0; i < _children.size(); ++i)
    {
        if (isFocusEnabledWidget(_children.at(i)))
            return static_cast<int>(i);
    }
    return 0;
}

// Searches depth first in child order and ignores focusability, as the result only serves as a
// point of comparison.
Widget* Layout::findFirstNonLayoutWidget()
{
    for (Node* child : _children)
    {
        if (auto* layout = dynamic_cast<Layout*>(child))
        {
            if (Widget* found = layout->findFirstNonLayoutWidget())
                return found;
        }
        else if (auto* widget = dynamic_cast<Widget*>(child))
        {
            return widget;
        }
    }
    return nullptr;
}

// Returns the first widget at or after index, then wraps round to the children before it, so plain
// nodes are skipped. With 3 children, an index of 5 is clamped to 3, the first loop does nothing
// and the second scans 0 to 2.
Widget* Layout::getChildWidgetByIndex(ssize_t index) const
{
    const ssize_t count = static_cast<ssize_t>(_children.size());
    if (count == 0)
        return nullptr;
    const ssize_t start = std::clamp<ssize_t>(index, 0, count);
    for (ssize_t i = start; i < count; ++i)
    {
        if (auto* widget = dynamic_cast<Widget*>(_children.at(static_cast<size_t>(i))))
            return widget;
    }
    for (ssize_t i = 0; i < start; ++i)
    {
        if (auto* widget = dynamic_cast<Widget*>(_children.at(static_cast<size_t>(i))))
            return widget;
    }
    return nullptr;
}

Vec2 Layout::getWorldCenterPoint(Widget* widget) const
{
    // A layout's centre comes from the summed size of its children, not from its own content size.
    auto* layout = dynamic_cast<Layout*>(widget);
    const Size size = layout != nullptr ? layout->getLayoutAccumulatedSize() : widget->getContentSize();
    return widget->convertToWorldSpace(Vec2(size.width / 2.0f, size.height / 2.0f));
}

// Adds up both axes, then averages the one across the layout. A column of two widgets, 100 x 30
// and 60 x 30 without margins, sums to 160 x 60 and ends as 80 x 60. Of a margin, half of left
// plus right and half of top plus bottom are added.
Size Layout::getLayoutAccumulatedSize() const
{
    Size size;
    int widgetCount = 0;
    for (Node* child : _children)
    {
        if (auto* layout = dynamic_cast<Layout*>(child))
        {
            size = size + layout->getLayoutAccumulatedSize();
        }
        else if (auto* widget = dynamic_cast<Widget*>(child))
        {
            ++widgetCount;
            size = size + widget->getContentSize();
            if (LayoutParameter* parameter = widget->getLayoutParameter())
            {
                const Margin& margin = parameter->getMargin();
                size = size + Size((margin.left + margin.right) / 2.0f, (margin.top + margin.bottom) / 2.0f);
            }
        }
    }
    // Guards the division when there are no plain widgets.
    if (widgetCount > 0)
    {
        if (_layoutType == Type::VERTICAL)
            size.width /= static_cast<float>(widgetCount);
        else if (_layoutType == Type::HORIZONTAL)
            size.height /= static_cast<float>(widgetCount);
    }
    return size;
}

Widget* Layout::getNextFocusedWidget(FocusDirection direction, Widget* current)
{
    return stepFocus(direction, current, true);
}

Widget* Layout::getPreviousFocusedWidget(FocusDirection direction, Widget* current)
{
    return stepFocus(direction, current, false);
}

// Walks from current along the children until one can take the focus. A layout is handed the
// search, a plain widget gets the focus event. In a looping row A, B, C, a step forward from C
// gives index 3, which becomes 0; if A is not focusable, the walk goes on to B.
Widget* Layout::stepFocus(FocusDirection direction, Widget* current, bool forward)
{
    Widget* const entryWidget = current;
    std::vector<Widget*> tried;
    const ssize_t count = static_cast<ssize_t>(_children.size());
    auto pastTheEnd = [&](Widget* from) -> Widget*
    {
        if (_loopFocus)
            return nullptr;
        // At the outermost edge with no looping ancestor the focus stays put; otherwise the base
        // class carries on from this layout.
        if (isLastWidgetInContainer(from, direction) && !isWidgetAncestorSupportLoopFocus(this, direction))
            return dynamic_cast<Layout*>(from) != nullptr ? from : _focusedWidget;
        return Widget::findNextFocusedWidget(direction, this);
    };

    ssize_t index = indexOfChild(_children, current);
    // Backwards, both child 0 and a widget not found give -1, which counts as past the end.
    // Forwards, a widget not found starts the walk at child 0.
    index = forward ? index + 1 : (index <= 0 ? -1 : index - 1);
    for (;;)
    {
        if (index < 0 || index >= count)
        {
            if (!_loopFocus)
                return pastTheEnd(current);
            if (!checkFocusEnabledChild())
                return dynamic_cast<Layout*>(current) != nullptr ? current : _focusedWidget;
            index = forward ? 0 : count - 1;
        }
        Widget* widget = getChildWidgetByIndex(index);
        if (widget == nullptr)
            return current;
        // Meeting a widget again means the walk is going round without a target, so it ends with
        // the widget it began from.
        if (std::find(tried.begin(), tried.end(), widget) != tried.end())
            return entryWidget;
        tried.push_back(widget);
        if (widget->isFocusEnabled())
        {
            if (auto* layout = dynamic_cast<Layout*>(widget))
            {
                layout->_isFocusPassing = true;
                return layout->findNextFocusedWidget(direction, layout);
            }
            dispatchFocusEvent(current, widget);
            return widget;
        }
        // The position is looked up afresh, because getChildWidgetByIndex may have skipped plain
        // nodes and returned a child other than the one at index.
        current = widget;
        const ssize_t position = indexOfChild(_children, current);
        index = forward ? position + 1 : position - 1;
    }
}

// True if nothing lies further in that direction, here or in the layouts around. For RIGHT, B in a
// row A, B has index 1, the last; if that row sits in an outermost column, the column does not
// matter for RIGHT, and the answer is true.
bool Layout::isLastWidgetInContainer(Widget* widget, FocusDirection direction) const
{
    auto* parent = widget != nullptr ? dynamic_cast<Layout*>(widget->getParent()) : nullptr;
    if (parent == nullptr)
        return true;
    const ssize_t index = indexOfChild(parent->getChildren(), widget);
    const ssize_t last = static_cast<ssize_t>(parent->getChildren().size()) - 1;
    bool needMet;
    switch (parent->getLayoutType())
    {
    case Type::HORIZONTAL:
        if (direction == FocusDirection::LEFT)
            needMet = index == 0;
        else if (direction == FocusDirection::RIGHT)
            needMet = index == last;
        else
            needMet = true;
        break;
    case Type::VERTICAL:
        if (direction == FocusDirection::UP)
            needMet = index == 0;
        else if (direction == FocusDirection::DOWN)
            needMet = index == last;
        else
            needMet = true;
        break;
    default:
        // Only rows and columns have ends, so any other layout on the way up makes the answer
        // false.
        return false;
    }
    return needMet && isLastWidgetInContainer(parent, direction);
}

// Climbs from the parent of widget to the nearest looping layout whose axis fits the move. For
// RIGHT, a looping column is passed over and a looping row above it gives true.
bool Layout::isWidgetAncestorSupportLoopFocus(Widget* widget, FocusDirection direction) const
{
    const bool horizontalMove = direction == FocusDirection::LEFT || direction == FocusDirection::RIGHT;
    for (auto* parent = widget != nullptr ? dynamic_cast<Layout*>(widget->getParent()) : nullptr; parent != nullptr;
         parent = dynamic_cast<Layout*>(parent->getParent()))
    {
        if (!parent->isLoopFocus())
            continue;
        const Type type = parent->getLayoutType();
        if (type == Type::HORIZONTAL)
        {
            if (horizontalMove)
                return true;
        }
        else if (type == Type::VERTICAL)
        {
            if (!horizontalMove)
                return true;
        }
        else
        {
            // A looping layout that is neither row nor column ends the climb, even if a fitting
            // one lies above.
            return false;
        }
    }
    return false;
}

} // namespace tesmo::ui
