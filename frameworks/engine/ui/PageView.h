#pragma once

#include "core/ObjectFactory.h"
#include "core/Vector.h"
#include "ui/Layout.h"

#include <functional>

namespace tesmo::ui
{

// A clipping container showing one of a row of equally sized pages at a time. A horizontal drag
// moves the pages with the finger; on release the view glides, within 0.2 s, to the next page, the
// previous one or back to the current one, and reports a page turn when the glide ends.
class PageView : public Layout
{
public:
    enum class EventType
    {
        TURNING = 0,
    };
    enum class TouchDirection
    {
        LEFT = 0,
        RIGHT = 1,
    };

    using ccPageViewCallback = std::function<void(Ref*, EventType)>;

    static PageView* create();
    static Ref* createInstance();
    static ObjectFactory::TInfo __Type;

    PageView();
    ~PageView() override;

    bool init() override;
    std::string getDescription() const override;
    void onEnter() override;
    void update(float dt) override;

    // ---- Pages ----
    void addPage(Layout* page);
    void insertPage(Layout* page, int index);
    void removePage(Layout* page);
    void removePageAtIndex(ssize_t index);
    void removeAllPages();
    void addWidgetToPage(Widget* widget, ssize_t pageIndex, bool forceCreate);
    const Vector<Layout*>& getPages() const { return _pages; }
    Layout* getPage(ssize_t index) const;
    ssize_t getCurPageIndex() const { return _curPageIndex; }
    void scrollToPage(ssize_t index);
    bool isAutoScrolling() const { return _isAutoScrolling; }
    void addEventListener(const ccPageViewCallback& callback);

    // ---- Touches ----
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override;

    // ---- Layout ----
    // The pages place themselves: no layout manager applies.
    void setLayoutType(Type type) override;
    Type getLayoutType() const override { return Type::ABSOLUTE; }
    void doLayout() override;

protected:
    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    void copyClonedWidgetChildren(Widget* model) override;

    virtual bool scrollPages(float offset);
    virtual void handlePressLogic(Touch* touch);
    virtual void handleMoveLogic(Touch* touch);
    virtual void handleReleaseLogic(Touch* touch);

    void movePages(float offset);
    void autoScroll(float dt);
    void pageTurningEvent();
    void updateAllPagesPosition();
    void updateAllPagesSize();
    // The boundary pages and the current index, kept in step with the pages at every change.
    void updateBoundaryPages();
    void clampCurPageIndex();
    // False, with a log line, unless the page can join: it must exist, have no parent and be no page yet.
    bool isPageAcceptable(Layout* page, const char* operation) const;

    bool _isAutoScrolling = false;
    float _autoScrollDistance = 0.0f;
    float _autoScrollSpeed = 0.0f;
    TouchDirection _autoScrollDirection = TouchDirection::LEFT;
    ssize_t _curPageIndex = 0;
    Vector<Layout*> _pages;
    TouchDirection _touchMoveDirection = TouchDirection::LEFT;
    Widget* _leftBoundaryChild = nullptr;
    Widget* _rightBoundaryChild = nullptr;
    float _leftBoundary = 0.0f;
    float _rightBoundary = 0.0f;
    float _childFocusCancelOffset = 5.0f;
    ccPageViewCallback _eventCallback;
};

} // namespace tesmo::ui
