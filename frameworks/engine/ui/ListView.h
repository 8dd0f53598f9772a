#pragma once

#include "core/Vector.h"
#include "ui/ScrollView.h"

#include <functional>

namespace tesmo::ui
{

// A scroll view whose children are an ordered list of items, stacked by the
// inner container in a column or a row, with a gap between items and one
// gravity for all. Items may be cloned from a model widget. The container is
// sized to the items on the next layout pass after a change, and touches on
// items are reported as selection start and end.
// An item is recorded only once the container took it.
class ListView : public ScrollView
{
public:
    enum class Gravity
    {
        LEFT = 0,
        RIGHT = 1,
        CENTER_HORIZONTAL = 2,
        TOP = 3,
        BOTTOM = 4,
        CENTER_VERTICAL = 5,
    };
    enum class EventType
    {
        ON_SELECTED_ITEM_START = 0,
        ON_SELECTED_ITEM_END = 1,
    };
    using ccListViewCallback = std::function<void(Ref*, EventType)>;

    static ListView* create();
    static Ref* createInstance();
    static ObjectFactory::TInfo __Type;

    ListView();
    ~ListView() override;

    bool init() override;
    std::string getDescription() const override;

    // ---- Items ----
    void setItemModel(Widget* model);
    Widget* getItemModel() const { return _model; }
    void pushBackDefaultItem();
    void insertDefaultItem(ssize_t index);
    void pushBackCustomItem(Widget* item);
    void insertCustomItem(Widget* item, ssize_t index);
    void removeLastItem();
    void removeItem(ssize_t index);
    void removeAllItems();
    void removeAllItemsWithCleanup(bool cleanup);
    Widget* getItem(ssize_t index) const;
    Vector<Widget*>& getItems() { return _items; }
    const Vector<Widget*>& getItemList() const { return _items; }
    ssize_t getIndex(Widget* item) const;

    // ---- Settings ----
    void setGravity(Gravity gravity);
    Gravity getGravity() const { return _gravity; }
    void setItemsMargin(float margin);
    float getItemsMargin() const { return _itemsMargin; }
    void setDirection(Direction direction) override;
    void requestRefreshView() { _refreshViewDirty = true; }
    bool isRefreshViewDirty() const { return _refreshViewDirty; }
    void refreshView();
    void doLayout() override;
    void addEventListener(const ccListViewCallback& callback);
    using ScrollView::addEventListener;
    int getCurSelectedIndex() const { return _curSelectedIndex; }

    // ---- Children ----
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override;

protected:
    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    void copyClonedWidgetChildren(Widget* model) override;

    void remedyLayoutParameter(Widget* item);
    void updateInnerContainerSize();
    // Whether the widget may become an item: not null and without a parent.
    bool acceptsNewItem(Widget* item, const char* operation) const;
    // Adds an accepted item at an index already checked against the items.
    void insertItemAt(Widget* item, ssize_t index);
    void recordItemIfTaken(Node* child);
    void selectedItemEvent(TouchEventType event);

    Widget* _model = nullptr;
    Vector<Widget*> _items;
    Gravity _gravity = Gravity::CENTER_VERTICAL;
    float _itemsMargin = 0.0f;
    int _curSelectedIndex = 0;
    bool _refreshViewDirty = true;
    ccListViewCallback _listViewEventCallback;
};

} // namespace tesmo::ui
