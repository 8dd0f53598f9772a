#pragma once

#include "core/ForgetsLeavingChildren.h"
#include "core/Layer.h"
#include "core/Value.h"
#include "core/Vector.h"

#include <initializer_list>
#include <string>
#include <type_traits>

namespace tesmo
{

class EventListenerTouchOneByOne;
class MenuItem;

// A full-window layer holding menu items. It claims a touch that begins on an enabled,
// visible item, follows the finger across items and activates the item under it when the
// touch ends. Its layouts place the items in a column, a row or a grid.
class Menu : public ForgetsLeavingChildren<Layer>
{
public:
    static constexpr float kDefaultPadding = 5.0f;

    enum class State
    {
        WAITING = 0,
        TRACKING_TOUCH = 1,
    };

    static Menu* create();
    // The items up to the first null.
    template<class... More>
    static Menu* create(MenuItem* item, More... more)
    {
        return createWithItems(item, more...);
    }
    template<class... More>
    static Menu* createWithItems(MenuItem* firstItem, More... more)
    {
        static_assert((std::is_convertible_v<More, MenuItem*> && ...), "menus hold menu items");
        return createWithItemList({firstItem, static_cast<MenuItem*>(more)...});
    }
    static Menu* createWithItem(MenuItem* item);
    static Menu* createWithArray(const Vector<MenuItem*>& items);

    bool init() override;
    bool initWithArray(const Vector<MenuItem*>& items);

    virtual bool isEnabled() const { return _enabled; }
    virtual void setEnabled(bool enabled) { _enabled = enabled; }
    State getState() const { return _state; }
    MenuItem* getSelectedItem() const { return _selectedItem; }

    void alignItemsVertically();
    void alignItemsVerticallyWithPadding(float padding);
    void alignItemsHorizontally();
    void alignItemsHorizontallyWithPadding(float padding);
    // Entry i is the number of items in row i (column i), filled in child order. Counts below 1
    // or counts that do not fill the last row (column) exactly move nothing and log a line.
    void alignItemsInColumnsWithArray(const ValueVector& rows);
    void alignItemsInRowsWithArray(const ValueVector& columns);
    template<class... Counts>
    void alignItemsInColumns(int firstCount, Counts... more)
    {
        alignItemsInColumnsWithArray(countsToValues({firstCount, static_cast<int>(more)...}));
    }
    template<class... Counts>
    void alignItemsInRows(int firstCount, Counts... more)
    {
        alignItemsInRowsWithArray(countsToValues({firstCount, static_cast<int>(more)...}));
    }

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    using Layer::addChild;
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;

    void onEnter() override;
    void onExit() override;
    void setOpacityModifyRGB(bool /*value*/) override {}
    bool isOpacityModifyRGB() const override { return false; }
    std::string getDescription() const override;

protected:
    Menu() = default;
    ~Menu() override;

    static Menu* createWithItemList(std::initializer_list<MenuItem*> items);
    static ValueVector countsToValues(std::initializer_list<int> counts);

    // The last enabled, visible item whose rectangle holds the touch, or null.
    MenuItem* getItemForTouch(Touch* touch);
    bool isShownWithAncestors() const;
    // Every way an item leaves the menu clears the selection, so a tracked touch cannot
    // activate it afterwards.
    void forgetChild(Node* child) override;

    bool _enabled = false;
    State _state = State::WAITING;
    // A child, not retained.
    MenuItem* _selectedItem = nullptr;
    EventListenerTouchOneByOne* _menuTouchListener = nullptr;
};

} // namespace tesmo
