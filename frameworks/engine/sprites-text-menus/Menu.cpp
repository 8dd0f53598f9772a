/*
 * Builds a touch-driven menu from child nodes and arranges them relative to the window centre. The
 * create functions lead to initWithArray, which adds the items and registers one touch listener. A
 * touch then passes through onTouchBegan, onTouchMoved and onTouchEnded or onTouchCancelled, which
 * share _state and _selectedItem: the state admits one touch at a time, and the pointer names the
 * item under the finger. The layouts set positions once per call, so they must be called again
 * after children or their sizes change.
 */
#include "sprites-text-menus/Menu.h"

#include "core/Director.h"
#include "core/EventDispatcher.h"
#include "core/EventListenerTouchOneByOne.h"
#include "core/Log.h"
#include "core/StringUtils.h"
#include "core/Touch.h"
#include "sprites-text-menus/MenuItem.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tesmo
{

namespace
{

// Tallest (or widest) so far, ignoring NaN sizes, as a whole number.
float largerDimension(float current, float candidate)
{
    return std::isnan(candidate) ? current : std::max(current, candidate);
}

// Whether the counts place `childCount` children: each count read is at least 1 and the
// children fill the last row (or column) they reach exactly. Trailing counts are not read.
bool countsCoverChildren(const ValueVector& counts, size_t childCount)
{
    // With counts {2, 3}, five children match because the sum goes 2, 5; four children also reach
    // 5 and fail. No children need no counts, so even an empty list passes.
    size_t placed = 0;
    for (size_t line = 0; placed < childCount; ++line)
    {
        if (line >= counts.size())
            return false;
        const int count = counts[line].asInt();
        if (count < 1)
            return false;
        placed += static_cast<size_t>(count);
    }
    return placed == childCount;
}

} // namespace

Menu* Menu::create()
{
    return createWithArray(Vector<MenuItem*>());
}

Menu* Menu::createWithItem(MenuItem* item)
{
    return createWithItemList({item});
}

Menu* Menu::createWithItemList(std::initializer_list<MenuItem*> items)
{
    Vector<MenuItem*> list;
    for (MenuItem* item : items)
    {
        // Items after a null are dropped: {a, null, b} gives a menu holding only a, and a single
        // null gives an empty menu.
        if (item == nullptr)
            break;
        list.pushBack(item);
    }
    return createWithArray(list);
}

Menu* Menu::createWithArray(const Vector<MenuItem*>& items)
{
    auto* menu = new Menu();
    if (!menu->initWithArray(items))
    {
        delete menu;
        return nullptr;
    }
    // The autorelease pool takes over the creation reference, so a caller must retain the menu or
    // add it to a parent to keep it.
    menu->autorelease();
    return menu;
}

ValueVector Menu::countsToValues(std::initializer_list<int> counts)
{
    ValueVector values;
    values.reserve(counts.size());
    for (int count : counts)
        values.emplace_back(count);
    return values;
}

Menu::~Menu() = default;

bool Menu::init()
{
    return initWithArray(Vector<MenuItem*>());
}

bool Menu::initWithArray(const Vector<MenuItem*>& items)
{
    if (!Layer::init())
        return false;
    _enabled = true;
    const Size winSize = Director::getInstance()->getWinSize();
    // With the anchor ignored, the position set below puts the menu's origin at the window centre,
    // which is why the layouts treat (0, 0) as the middle.
    ignoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(winSize);
    setPosition(winSize.width / 2, winSize.height / 2);

    // Rising z orders keep the children in the order of the array, which the layouts and the touch
    // search both follow.
    int z = 0;
    for (MenuItem* item : items)
        addChild(item, z++);

    _selectedItem = nullptr;
    _state = State::WAITING;
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);

    _menuTouchListener = EventListenerTouchOneByOne::create();
    _menuTouchListener->setSwallowTouches(true);
    // The lambdas go through the virtual handlers, so a subclass that overrides one receives the
    // touches. They capture a bare pointer to the menu and do not keep it alive.
    _menuTouchListener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
    _menuTouchListener->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
    _menuTouchListener->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
    _menuTouchListener->onTouchCancelled = [this](Touch* touch, Event* event) { onTouchCancelled(touch, event); };
    _eventDispatcher->addEventListenerWithSceneGraphPriority(_menuTouchListener, this);
    return true;
}

// ---- Children ----

void Menu::addChild(Node* child)
{
    Layer::addChild(child);
}

void Menu::addChild(Node* child, int localZOrder)
{
    Layer::addChild(child, localZOrder);
}

void Menu::addChild(Node* child, int localZOrder, int tag)
{
    Layer::addChild(child, localZOrder, tag);
}

void Menu::addChild(Node* child, int localZOrder, const std::string& name)
{
    Layer::addChild(child, localZOrder, name);
}

void Menu::forgetChild(Node* child)
{
    // The selection is not retained, so it must be dropped before the child can be destroyed.
    if (child == _selectedItem)
        _selectedItem = nullptr;
}

void Menu::onEnter()
{
    Layer::onEnter();
}

void Menu::onExit()
{
    // A menu taken off stage in mid-touch may not see that touch end. Without the return to
    // WAITING, onTouchBegan would refuse every later touch.
    if (_state == State::TRACKING_TOUCH)
    {
        if (_selectedItem != nullptr)
        {
            _selectedItem->unselected();
            _selectedItem = nullptr;
        }
        _state = State::WAITING;
    }
    Layer::onExit();
}

std::string Menu::getDescription() const
{
    return StringUtils::format("<Menu | Tag = %d>", _tag);
}

// ---- Touches ----

bool Menu::isShownWithAncestors() const
{
    // A hidden ancestor hides the menu while the menu's own flag stays true, so the whole parent
    // chain is checked.
    for (const Node* node = this; node != nullptr; node = node->getParent())
    {
        if (!node->isVisible())
            return false;
    }
    return true;
}

MenuItem* Menu::getItemForTouch(Touch* touch)
{
    const Vec2 location = touch->getLocation();
    // Searching from the back lets the later child win where rectangles overlap. Children that are
    // not menu items are skipped, since addChild accepts any node.
    for (size_t i = _children.size(); i-- > 0;)
    {
        auto* item = dynamic_cast<MenuItem*>(_children.at(i));
        if (item == nullptr || !item->isVisible() || !item->isEnabled())
            continue;
        // The touch is moved into the item's own space, where the item starts at zero. rect()
        // gives an origin in the parent's space, so only its size is used; the conversion already
        // accounts for scale and rotation.
        const Vec2 local = item->convertToNodeSpace(location);
        Rect area = item->rect();
        area.origin = Vec2::ZERO;
        if (area.containsPoint(local))
            return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch, Event* /*event*/)
{
    // While one touch is tracked the state is not WAITING, so a second finger is turned away.
    // Returning false leaves the touch unclaimed.
    if (_state != State::WAITING || !_enabled || !isShownWithAncestors())
        return false;
    _selectedItem = getItemForTouch(touch);
    if (_selectedItem == nullptr)
        return false;
    _state = State::TRACKING_TOUCH;
    _selectedItem->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch, Event* /*event*/)
{
    MenuItem* current = getItemForTouch(touch);
    if (current == _selectedItem)
        return;
    // The old item is unselected before the new one is selected, so two items are not highlighted
    // together. Off all items the selection becomes null, and ending there activates nothing.
    if (_selectedItem != nullptr)
        _selectedItem->unselected();
    _selectedItem = current;
    if (_selectedItem != nullptr)
        _selectedItem->selected();
}

void Menu::onTouchEnded(Touch* /*touch*/, Event* /*event*/)
{
    // A handler may remove the item or the menu; both stay alive until activation ends.
    retain();
    // The local pointer is needed because forgetChild clears _selectedItem if the handler removes
    // the item. The item is unselected first, so its handler finds it already back to normal.
    if (MenuItem* item = _selectedItem)
    {
        item->retain();
        item->unselected();
        item->activate();
        item->release();
    }
    // The state changes only after activation, so a touch that begins inside the handler is still
    // refused.
    _state = State::WAITING;
    release();
}

void Menu::onTouchCancelled(Touch* /*touch*/, Event* /*event*/)
{
    retain();
    if (_selectedItem != nullptr)
        _selectedItem->unselected();
    _state = State::WAITING;
    release();
}

// ---- Layouts ----

void Menu::alignItemsVertically()
{
    alignItemsVerticallyWithPadding(kDefaultPadding);
}

void Menu::alignItemsVerticallyWithPadding(float padding)
{
    // Starting at minus one padding leaves gaps only between children. Two children 40 high with
    // padding 5 give -5 + 45 + 45 = 85, so y starts at 42.5 and the centres land at 22.5 and
    // -22.5. Hidden children take up room too.
    float height = -padding;
    for (Node* child : _children)
        height += child->getContentSize().height * child->getScaleY() + padding;
    float y = height / 2.0f;
    for (Node* child : _children)
    {
        const float childHeight = child->getContentSize().height * child->getScaleY();
        child->setPosition(0.0f, y - childHeight / 2.0f);
        y -= childHeight + padding;
    }
}

void Menu::alignItemsHorizontally()
{
    alignItemsHorizontallyWithPadding(kDefaultPadding);
}

void Menu::alignItemsHorizontallyWithPadding(float padding)
{
    // Works like the vertical layout, but from left to right. Widths 100 and 60 with padding 5
    // total 165, so x starts at -82.5 and the centres are -32.5 and 52.5.
    float width = -padding;
    for (Node* child : _children)
        width += child->getContentSize().width * child->getScaleX() + padding;
    float x = -width / 2.0f;
    for (Node* child : _children)
    {
        const float childWidth = child->getContentSize().width * child->getScaleX();
        child->setPosition(x + childWidth / 2.0f, 0.0f);
        x += childWidth + padding;
    }
}

void Menu::alignItemsInColumnsWithArray(const ValueVector& rows)
{
    // This check must come first: it keeps the indexing of rows below in range and ensures the
    // last row is closed, so each row used gets an entry in rowHeights.
    if (!countsCoverChildren(rows, _children.size()))
    {
        log("Menu: the row sizes do not fit the %zu items", _children.size());
        return;
    }

    // The start of -5 cancels the gap added after the last row. Two rows 40 high give -5 + 45 + 45
    // = 85, halved in whole numbers to 42 for the top edge.
    int height = -5;
    std::vector<int> rowHeights;
    {
        size_t row = 0;
        int columnsOccupied = 0;
        float rowHeight = 0.0f;
        for (Node* child : _children)
        {
            const int rowColumns = rows[row].asInt();
            rowHeight = largerDimension(rowHeight, child->getContentSize().height);
            ++columnsOccupied;
            if (columnsOccupied >= rowColumns)
            {
                const int wholeHeight = static_cast<int>(rowHeight);
                rowHeights.push_back(wholeHeight);
                height += wholeHeight + 5;
                columnsOccupied = 0;
                rowHeight = 0.0f;
                ++row;
            }
        }
    }

    const Size winSize = Director::getInstance()->getWinSize();
    size_t row = 0;
    int rowColumns = 0;
    int columnsOccupied = 0;
    float w = 0.0f;
    float x = 0.0f;
    auto y = static_cast<float>(height / 2);
    for (Node* child : _children)
    {
        if (columnsOccupied == 0)
        {
            rowColumns = rows[row].asInt();
            // A row of n items splits the window width into n + 1 steps. At width 960, two items
            // step by 320 and land at -160 and 160 once half the width is taken off.
            w = winSize.width / static_cast<float>(rowColumns + 1);
            x = w;
        }
        child->setPosition(x - winSize.width / 2, y - child->getContentSize().height / 2);
        x += w;
        ++columnsOccupied;
        if (columnsOccupied >= rowColumns)
        {
            y -= static_cast<float>(rowHeights[row] + 5);
            columnsOccupied = 0;
            ++row;
        }
    }
}

void Menu::alignItemsInRowsWithArray(const ValueVector& columns)
{
    // As in the other grid, nothing moves until the counts are known to fit, and the lookups by
    // column below depend on it.
    if (!countsCoverChildren(columns, _children.size()))
    {
        log("Menu: the column sizes do not fit the %zu items", _children.size());
        return;
    }

    std::vector<int> columnWidths;
    std::vector<int> columnHeights;
    int width = -10;
    {
        size_t column = 0;
        int rowsOccupied = 0;
        int columnHeight = -5;
        float columnWidth = 0.0f;
        for (Node* child : _children)
        {
            const int columnRows = columns[column].asInt();
            columnWidth = largerDimension(columnWidth, child->getContentSize().width);
            // Each child's height plus 5 is cut to a whole number before it is added: three
            // children 20.5 high add 25 each, giving 70 from the start of -5.
            columnHeight += static_cast<int>(child->getContentSize().height + 5);
            ++rowsOccupied;
            if (rowsOccupied >= columnRows)
            {
                const int wholeWidth = static_cast<int>(columnWidth);
                columnWidths.push_back(wholeWidth);
                columnHeights.push_back(columnHeight);
                width += wholeWidth + 10;
                rowsOccupied = 0;
                columnWidth = 0.0f;
                columnHeight = -5;
                ++column;
            }
        }
    }

    const Size winSize = Director::getInstance()->getWinSize();
    size_t column = 0;
    int columnRows = 0;
    int rowsOccupied = 0;
    auto x = static_cast<float>(-width / 2);
    float y = 0.0f;
    for (Node* child : _children)
    {
        // The first child of a column loads that column's count and starting height; rowsOccupied
        // returns to 0 when the column fills, which triggers this again.
        if (rowsOccupied == 0)
        {
            columnRows = columns[column].asInt();
            y = static_cast<float>(columnHeights[column]);
        }
        child->setPosition(x + static_cast<float>(columnWidths[column] / 2), y - winSize.height / 2);
        y -= child->getContentSize().height + 10;
        ++rowsOccupied;
        if (rowsOccupied >= columnRows)
        {
            x += static_cast<float>(columnWidths[column] + 5);
            rowsOccupied = 0;
            ++column;
        }
    }
}

} // namespace tesmo
