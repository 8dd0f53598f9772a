/*
 * Keeps an ordered list of item widgets beside the inner container's children and stacks them in a
 * column or a row. Items enter through the addChild forms, which append, or through insertItemAt,
 * which uses an index; both record an item only after the container has become its parent.
 * Pushing, inserting and changing the gap or gravity set _refreshViewDirty, and the next doLayout
 * then has refreshView renumber the items, rewrite their layout parameters and resize the
 * container. A touch is traced up from the touched widget to its item, whose index is stored
 * before the list callback is told.
 */
#include "ui/ListView.h"

#include "actions/StrongHolds.h"
#include "core/Log.h"
#include "ui/LinearLayoutParameter.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace tesmo::ui
{

ObjectFactory::TInfo ListView::__Type("ListView", &ListView::createInstance);

namespace
{

ssize_t countOf(const Vector<Widget*>& items)
{
    return static_cast<ssize_t>(items.size());
}

// The linear gravity the list's gravity gives its items, none when it does not
// belong to the list's direction.
std::optional<LinearLayoutParameter::LinearGravity> linearGravityFor(ListView::Gravity gravity,
                                                                    ScrollView::Direction direction)
{
    using Linear = LinearLayoutParameter::LinearGravity;
    if (direction == ScrollView::Direction::VERTICAL)
    {
        switch (gravity)
        {
        case ListView::Gravity::LEFT: return Linear::LEFT;
        case ListView::Gravity::RIGHT: return Linear::RIGHT;
        case ListView::Gravity::CENTER_HORIZONTAL: return Linear::CENTER_HORIZONTAL;
        // The initial gravity, CENTER_VERTICAL, ends up here in a column. No gravity is then
        // written, so a freshly made parameter keeps NONE, which LinearVerticalLayoutManager
        // places at the left.
        default: return std::nullopt;
        }
    }
    if (direction == ScrollView::Direction::HORIZONTAL)
    {
        switch (gravity)
        {
        case ListView::Gravity::TOP: return Linear::TOP;
        case ListView::Gravity::BOTTOM: return Linear::BOTTOM;
        case ListView::Gravity::CENTER_VERTICAL: return Linear::CENTER_VERTICAL;
        default: return std::nullopt;
        }
    }
    return std::nullopt;
}

} // namespace

// The returned list is autoreleased, so a caller that wants to keep it must retain it or add it to
// a parent. A failed init gives null.
ListView* ListView::create()
{
    auto* view = new ListView();
    if (view->init())
    {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

Ref* ListView::createInstance()
{
    return create();
}

namespace
{

// The item model and the items are held beside the children (a script may take an item off the
// inner container): one holding the list (as its user object, say) would keep both alive for good.
void appendModelHeld(const Ref* holder, std::vector<const Ref*>& held)
{
    if (const auto* list = dynamic_cast<const ListView*>(holder))
    {
        held.push_back(list->getItemModel());
        held.insert(held.end(), list->getItemList().begin(), list->getItemList().end());
    }
}

// The variable exists for its initialiser, which registers appendModelHeld during static
// initialisation; nothing reads the value, hence the attribute.
[[maybe_unused]] const bool kModelHeldNamed = StrongHolds::addHolderKind(&appendModelHeld);

} // namespace

ListView::ListView()
{
    setTouchEnabled(true);
    // It may hold items outside its children for as long as it lives.
    StrongHolds::noteHeldOutsideChildren(nullptr, this);
}

// Takes back the note made in the constructor, then gives up the items and the model. The model is
// a raw pointer that the list owns a reference to, so it needs the explicit release.
ListView::~ListView()
{
    StrongHolds::noteHeldOutsideChildren(this, nullptr);
    _items.clear();
    StrongHolds::noteHeldOutsideChildren(_model, nullptr);
    if (_model != nullptr)
        _model->release();
}

bool ListView::init()
{
    if (!ScrollView::init())
        return false;
    setLayoutType(Type::VERTICAL);
    return true;
}

std::string ListView::getDescription() const
{
    return "ListView";
}

// ---- Items ----

void ListView::setItemModel(Widget* model)
{
    // Null is ignored, so a model that has been set can be replaced but not removed through this
    // method.
    if (model == nullptr)
        return;
    StrongHolds::linkOutsideChildren<Widget>(this, _model, model,
                                             "ListView: an item model that is or holds the list view is refused");
}

bool ListView::acceptsNewItem(Widget* item, const char* operation) const
{
    if (item == nullptr)
    {
        log("ListView::%s: the item is null", operation);
        return false;
    }
    if (item->getParent() != nullptr)
    {
        log("ListView::%s: the item already has a parent", operation);
        return false;
    }
    if (_innerContainer == nullptr)
    {
        log("ListView::%s: no inner container to take the item", operation);
        return false;
    }
    return true;
}

void ListView::pushBackDefaultItem()
{
    if (_model == nullptr)
        return;
    Widget* item = _model->clone();
    // In an empty list even the first item gets the gap here, because it is not in _items yet. The
    // refresh requested below finds it at index 0 and sets its margin back to zero.
    remedyLayoutParameter(item);
    addChild(item);
    _refreshViewDirty = true;
}

void ListView::insertDefaultItem(ssize_t index)
{
    if (_model == nullptr)
        return;
    // An index equal to the count is valid and appends. The check comes before the clone, so a bad
    // index does not cost a copy of the model.
    if (index < 0 || index > countOf(_items))
    {
        log("ListView::insertDefaultItem: index %zd is outside 0...%zd", index, countOf(_items));
        return;
    }
    Widget* item = _model->clone();
    if (!acceptsNewItem(item, "insertDefaultItem"))
        return;
    insertItemAt(item, index);
}

void ListView::pushBackCustomItem(Widget* item)
{
    if (!acceptsNewItem(item, "pushBackCustomItem"))
        return;
    remedyLayoutParameter(item);
    // The item's enter handlers may drop this list from its only holder.
    KeepAlive keep(this);
    addChild(item);
    _refreshViewDirty = true;
}

void ListView::insertCustomItem(Widget* item, ssize_t index)
{
    if (!acceptsNewItem(item, "insertCustomItem"))
        return;
    if (index < 0 || index > countOf(_items))
    {
        log("ListView::insertCustomItem: index %zd is outside 0...%zd", index, countOf(_items));
        return;
    }
    insertItemAt(item, index);
}

void ListView::insertItemAt(Widget* item, ssize_t index)
{
    // The item's enter handlers may drop the item or this list from its only holder, or remove
    // other items: the item goes where the index still reaches.
    KeepAlive keep(this);
    KeepAlive keepItem(item);
    // The scroll view's own form: the list's forms would append the item as well.
    ScrollView::addChild(item, item->getLocalZOrder(), item->getTag());
    // The scroll view may not have put the item in the inner container, or an enter handler may
    // have moved it out again. Recording it anyway would list an item the container does not hold.
    if (item->getParent() != _innerContainer)
        return;
    // The count is read again because the handlers may have shortened the list. With five items
    // and index 5, a handler that removes two leaves three, and the item goes in at 3.
    _items.insert(static_cast<size_t>(std::min(index, countOf(_items))), item);
    item->markLinked();
    // Done after the insertion, so an item that lands at index 0 is recognised as the first and
    // gets no gap. The former first item gets its gap on the refresh.
    remedyLayoutParameter(item);
    _refreshViewDirty = true;
}

Widget* ListView::getItem(ssize_t index) const
{
    if (index < 0 || index >= countOf(_items))
        return nullptr;
    return _items.at(static_cast<size_t>(index));
}

ssize_t ListView::getIndex(Widget* item) const
{
    if (item == nullptr)
        return -1;
    return _items.getIndex(item);
}

void ListView::removeItem(ssize_t index)
{
    Widget* item = getItem(index);
    if (item == nullptr)
        return;
    // The item's exit handlers may drop this list from its only holder.
    KeepAlive keep(this);
    removeChild(item, true);
    _refreshViewDirty = true;
}

void ListView::removeLastItem()
{
    // On an empty list this passes -1, for which getItem returns null, so nothing happens.
    removeItem(countOf(_items) - 1);
}

void ListView::removeAllItems()
{
    removeAllChildren();
}

void ListView::removeAllItemsWithCleanup(bool cleanup)
{
    _items.clear();
    removeAllChildrenWithCleanup(cleanup);
}

// ---- Settings ----

void ListView::setGravity(Gravity gravity)
{
    if (_gravity == gravity)
        return;
    _gravity = gravity;
    _refreshViewDirty = true;
}

void ListView::setItemsMargin(float margin)
{
    // A NaN or infinite gap would spread into the item margins and the summed container length.
    // Negative gaps are accepted.
    if (!std::isfinite(margin))
    {
        log("ListView: an items margin that is not a finite number is ignored");
        return;
    }
    if (_itemsMargin == margin)
        return;
    _itemsMargin = margin;
    _refreshViewDirty = true;
}

void ListView::setDirection(Direction direction)
{
    // Layout type and scroll direction change together, so that items are stacked along the axis
    // that scrolls. Any other direction leaves both as they were.
    switch (direction)
    {
    case Direction::VERTICAL: setLayoutType(Type::VERTICAL); break;
    case Direction::HORIZONTAL: setLayoutType(Type::HORIZONTAL); break;
    default: return;
    }
    ScrollView::setDirection(direction);
}

// Writes the list's gap and gravity into the item's layout parameter, which is how the inner
// container's layout learns of them. It overwrites the item's own margin, so margins set on an
// item directly do not last.
void ListView::remedyLayoutParameter(Widget* item)
{
    if (item == nullptr)
        return;
    if (_direction != Direction::VERTICAL && _direction != Direction::HORIZONTAL)
        return;
    Margin margin;
    // The gap goes before each item except the first, on its top in a column and on its left in a
    // row. This matches the count - 1 gaps in updateInnerContainerSize.
    if (_items.empty() || _items.at(0) != item)
    {
        if (_direction == Direction::VERTICAL)
            margin.top = _itemsMargin;
        else
            margin.left = _itemsMargin;
    }
    const auto gravity = linearGravityFor(_gravity, _direction);
    // Any other kind of parameter is replaced rather than cast.
    auto* parameter = dynamic_cast<LinearLayoutParameter*>(item->getLayoutParameter());
    if (parameter != nullptr)
    {
        parameter->setMargin(margin);
        // Without a gravity for this direction, the one the item already carries is left alone.
        if (gravity)
            parameter->setGravity(*gravity);
        return;
    }
    parameter = LinearLayoutParameter::create();
    if (gravity)
        parameter->setGravity(*gravity);
    parameter->setMargin(margin);
    item->setLayoutParameter(parameter);
}

void ListView::updateInnerContainerSize()
{
    const auto count = static_cast<float>(_items.size());
    // Three items 40 high with a gap of 10 give 2 * 10 + 120 = 140. The test for an empty list
    // keeps the gaps from becoming -10.
    const float gaps = count > 0.0f ? (count - 1.0f) * _itemsMargin : 0.0f;
    float length = gaps;
    if (_direction == Direction::VERTICAL)
    {
        for (Widget* item : _items)
            length += item->getContentSize().height;
        // Only the stacking axis follows the items; the other side takes the view's own size,
        // which is why onSizeChanged asks for a refresh.
        setInnerContainerSize(Size(_contentSize.width, length));
    }
    else if (_direction == Direction::HORIZONTAL)
    {
        for (Widget* item : _items)
            length += item->getContentSize().width;
        setInnerContainerSize(Size(length, _contentSize.height));
    }
}

void ListView::refreshView()
{
    KeepAlive keepAlive(this);
    int order = 0;
    for (Widget* item : _items)
    {
        // An inserted item joins the container with whatever z-order it had, so the numbers are
        // dealt out again from 0 in list order. A z-order that a caller gave an item is lost here.
        item->setLocalZOrder(order++);
        remedyLayoutParameter(item);
    }
    updateInnerContainerSize();
}

void ListView::doLayout()
{
    Layout::doLayout();
    if (!_refreshViewDirty)
        return;
    refreshView();
    // Cleared after the refresh, so a request raised by the resizing inside refreshView is dropped
    // instead of causing another refresh on the next pass.
    _refreshViewDirty = false;
}

void ListView::addEventListener(const ccListViewCallback& callback)
{
    _listViewEventCallback = callback;
}

// ---- Children ----

void ListView::addChild(Node* child)
{
    if (child == nullptr)
        return;
    addChild(child, child->getLocalZOrder(), child->getName());
}

void ListView::addChild(Node* child, int localZOrder)
{
    if (child == nullptr)
        return;
    addChild(child, localZOrder, child->getName());
}

void ListView::addChild(Node* child, int localZOrder, int tag)
{
    // The enter handlers may drop the child, or this view, from its only holder.
    KeepAlive keep(this);
    KeepAlive keepChild(child);
    ScrollView::addChild(child, localZOrder, tag);
    recordItemIfTaken(child);
}

void ListView::addChild(Node* child, int localZOrder, const std::string& name)
{
    KeepAlive keep(this);
    KeepAlive keepChild(child);
    ScrollView::addChild(child, localZOrder, name);
    recordItemIfTaken(child);
}

void ListView::recordItemIfTaken(Node* child)
{
    auto* widget = dynamic_cast<Widget*>(child);
    // Nodes that are not widgets, and widgets that did not end up directly in the inner container,
    // are children but not items. They get no index, gap or share of the length.
    if (widget == nullptr || _innerContainer == nullptr || widget->getParent() != _innerContainer)
        return;
    // Keeps an item from being listed twice, which would count its length twice and shift the
    // indices after it.
    if (_items.contains(widget))
        return;
    _items.pushBack(widget);
    widget->markLinked();
}

void ListView::removeChild(Node* child, bool cleanup)
{
    if (auto* widget = dynamic_cast<Widget*>(child))
        _items.eraseObject(widget);
    // The item has left the list by now, so code that runs during the removal sees the remaining
    // items with their new indices.
    ScrollView::removeChild(child, cleanup);
}

void ListView::removeAllChildren()
{
    removeAllChildrenWithCleanup(true);
}

void ListView::removeAllChildrenWithCleanup(bool cleanup)
{
    KeepAlive keep(this);
    ScrollView::removeAllChildrenWithCleanup(cleanup);
    _items.clear();
}

// ---- Selection ----

void ListView::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch)
{
    KeepAlive keepAlive(this);
    ScrollView::interceptTouchEvent(event, sender, touch);
    if (event == TouchEventType::MOVED || sender == nullptr)
        return;
    // The sender may be nested deep inside an item, such as a button in a row, so the walk climbs
    // until the parent is the inner container. If it never gets there, the previous index stays.
    Node* walker = sender;
    while (walker != nullptr)
    {
        Node* parent = walker->getParent();
        if (parent == nullptr || dynamic_cast<Widget*>(parent) == nullptr)
            break;
        if (parent == _innerContainer)
        {
            _curSelectedIndex = static_cast<int>(getIndex(dynamic_cast<Widget*>(walker)));
            break;
        }
        walker = parent;
    }
    // The index is updated even without a highlight, but the callback is told only while the
    // sender is highlighted.
    if (sender->isHighlighted())
        selectedItemEvent(event);
}

void ListView::selectedItemEvent(TouchEventType event)
{
    if (!_listViewEventCallback)
        return;
    // MOVED was filtered out by the caller, so any other event than BEGAN, a cancelled touch
    // included, counts as the end of a selection.
    const EventType type =
        event == TouchEventType::BEGAN ? EventType::ON_SELECTED_ITEM_START : EventType::ON_SELECTED_ITEM_END;
    // The lambda carries its own copy of the callback, so a handler that calls addEventListener
    // does not destroy the function it is running in.
    sendWidgetEvent([this, type, callback = _listViewEventCallback] { callback(this, type); });
}

// ---- Size and cloning ----

void ListView::onSizeChanged()
{
    ScrollView::onSizeChanged();
    _refreshViewDirty = true;
}

Widget* ListView::createCloneInstance()
{
    return ListView::create();
}

void ListView::copyClonedWidgetChildren(Widget* model)
{
    auto* list = dynamic_cast<ListView*>(model);
    if (list == nullptr)
    {
        ScrollView::copyClonedWidgetChildren(model);
        return;
    }
    // Copies the recorded items in list order and adds them through addChild, which records them
    // in the clone as well. Children of the model that are not items are not copied.
    for (Widget* item : list->_items)
    {
        Widget* copy = item->clone();
        remedyLayoutParameter(copy);
        addChild(copy);
        _refreshViewDirty = true;
    }
}

void ListView::copySpecialProperties(Widget* widget)
{
    auto* model = dynamic_cast<ListView*>(widget);
    if (model == nullptr)
        return;
    ScrollView::copySpecialProperties(widget);
    // The clone is given the same model widget, not a copy of it. If the source has none, the
    // clone's stays unchanged.
    setItemModel(model->_model);
    setItemsMargin(model->_itemsMargin);
    setGravity(model->_gravity);
    _listViewEventCallback = model->_listViewEventCallback;
}

} // namespace tesmo::ui
