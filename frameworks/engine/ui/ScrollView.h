#pragma once

#include "ui/Layout.h"

#include <functional>

namespace tesmo::ui
{

extern const Vec2 SCROLLDIR_UP;
extern const Vec2 SCROLLDIR_DOWN;
extern const Vec2 SCROLLDIR_LEFT;
extern const Vec2 SCROLLDIR_RIGHT;

// A clipping layout showing a window onto a larger inner container. Touches
// drag the container, a release lets it glide on, and with bounce it may be
// pulled past an edge by a third of the view and springs back. Code scrolls it
// to an edge, a corner or a percentage, animated or at once. Children live in
// the inner container; a touch that starts on one of them scrolls the view
// once it has moved more than 5 points.
// It stays alive while its update, touch handlers and container resize send events; a release
// whose moves it never saw starts no glide.
class ScrollView : public Layout
{
public:
    enum class Direction
    {
        NONE = 0,
        VERTICAL = 1,
        HORIZONTAL = 2,
        BOTH = 3,
    };
    enum class EventType
    {
        SCROLL_TO_TOP = 0,
        SCROLL_TO_BOTTOM = 1,
        SCROLL_TO_LEFT = 2,
        SCROLL_TO_RIGHT = 3,
        SCROLLING = 4,
        BOUNCE_TOP = 5,
        BOUNCE_BOTTOM = 6,
        BOUNCE_LEFT = 7,
        BOUNCE_RIGHT = 8,
    };
    using ccScrollViewCallback = std::function<void(Ref*, EventType)>;

    static ScrollView* create();
    static Ref* createInstance();
    static ObjectFactory::TInfo __Type;

    ScrollView();
    ~ScrollView() override;

    bool init() override;
    std::string getDescription() const override;
    void onEnter() override;
    void update(float dt) override;

    // ---- Settings ----
    virtual void setDirection(Direction direction);
    Direction getDirection() const { return _direction; }
    void setBounceEnabled(bool enabled) { _bounceEnabled = enabled; }
    bool isBounceEnabled() const { return _bounceEnabled; }
    void setInertiaScrollEnabled(bool enabled) { _inertiaScrollEnabled = enabled; }
    bool isInertiaScrollEnabled() const { return _inertiaScrollEnabled; }
    Layout* getInnerContainer() const { return _innerContainer; }
    Size getInnerContainerSize() const;
    void setInnerContainerSize(const Size& size);
    virtual void addEventListener(const ccScrollViewCallback& callback);
    bool isAutoScrolling() const { return _autoScroll; }
    bool isBouncing() const { return _bouncing; }

    // ---- Scrolling by code ----
    void scrollToBottom(float time, bool attenuated);
    void scrollToTop(float time, bool attenuated);
    void scrollToLeft(float time, bool attenuated);
    void scrollToRight(float time, bool attenuated);
    void scrollToTopLeft(float time, bool attenuated);
    void scrollToTopRight(float time, bool attenuated);
    void scrollToBottomLeft(float time, bool attenuated);
    void scrollToBottomRight(float time, bool attenuated);
    void scrollToPercentVertical(float percent, float time, bool attenuated);
    void scrollToPercentHorizontal(float percent, float time, bool attenuated);
    void scrollToPercentBothDirection(const Vec2& percent, float time, bool attenuated);

    void jumpToBottom();
    void jumpToTop();
    void jumpToLeft();
    void jumpToRight();
    void jumpToTopLeft();
    void jumpToTopRight();
    void jumpToBottomLeft();
    void jumpToBottomRight();
    void jumpToPercentVertical(float percent);
    void jumpToPercentHorizontal(float percent);
    void jumpToPercentBothDirection(const Vec2& percent);

    // ---- Touches ----
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override;

    // ---- Children (all in the inner container) ----
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    Node* getChildByTag(int tag) const override;
    Node* getChildByName(const std::string& name) const override;
    Vector<Node*>& getChildren() override;
    const Vector<Node*>& getChildren() const override;
    ssize_t getChildrenCount() const override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    // ---- Layout ----
    void setLayoutType(Type type) override;
    Type getLayoutType() const override;
    void doLayout() override;
    Widget* findNextFocusedWidget(FocusDirection direction, Widget* current) override;

protected:
    bool isOwnPart(const Node* child) const override;
    void onSizeChanged() override;
    void initRenderer() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    void copyClonedWidgetChildren(Widget* model) override;

    virtual bool scrollChildren(float touchOffsetX, float touchOffsetY);
    virtual void endRecordSlidAction();
    virtual void handlePressLogic(Touch* touch);
    virtual void handleMoveLogic(Touch* touch);
    virtual void handleReleaseLogic(Touch* touch);

    void moveChildren(float offsetX, float offsetY);
    bool scrollChildrenVertical(float touchOffsetX, float touchOffsetY);
    bool scrollChildrenHorizontal(float touchOffsetX, float touchOffsetY);
    bool scrollChildrenBoth(float touchOffsetX, float touchOffsetY);
    void startAutoScrollChildrenWithDestination(const Vec2& destination, float time, bool attenuated);
    void autoScrollChildren(float dt);
    void stopAutoScrollChildren();
    bool checkCustomScrollDestination(float* touchOffsetX, float* touchOffsetY);
    void jumpToDestination(const Vec2& destination);
    bool checkNeedBounce();
    void checkBounceBoundary();
    void bounceChildren(float dt);
    bool bounceScrollChildren(float touchOffsetX, float touchOffsetY);
    void stopBounceChildren();
    // Scrolls to the destination, or jumps there when the time is not above 0;
    // a time that is not a number changes nothing.
    void scrollOrJump(const Vec2& destination, float time, bool attenuated);
    bool hasBothDirections() const { return _direction == Direction::BOTH; }

    // Container edges in the view's space.
    float containerLeft() const;
    float containerRight() const;
    float containerBottom() const;
    float containerTop() const;

    void scrollToTopEvent();
    void scrollToBottomEvent();
    void scrollToLeftEvent();
    void scrollToRightEvent();
    void scrollingEvent();
    void bounceTopEvent();
    void bounceBottomEvent();
    void bounceLeftEvent();
    void bounceRightEvent();
    void sendScrollEvent(EventType type);

    Layout* _innerContainer = nullptr;
    Direction _direction = Direction::VERTICAL;
    Vec2 _autoScrollDir;
    float _topBoundary = 0.0f;
    float _bottomBoundary = 0.0f;
    float _leftBoundary = 0.0f;
    float _rightBoundary = 0.0f;
    float _bounceTopBoundary = 0.0f;
    float _bounceBottomBoundary = 0.0f;
    float _bounceLeftBoundary = 0.0f;
    float _bounceRightBoundary = 0.0f;
    bool _autoScroll = false;
    float _autoScrollAddUpTime = 0.0f;
    float _autoScrollOriginalSpeed = 0.0f;
    float _autoScrollAcceleration = -1000.0f;
    bool _isAutoScrollSpeedAttenuated = false;
    bool _needCheckAutoScrollDestination = false;
    Vec2 _autoScrollDestination;
    bool _bePressed = false;
    float _slidTime = 0.0f;
    Vec2 _moveChildPoint;
    float _childFocusCancelOffset = 5.0f;
    bool _leftBounceNeeded = false;
    bool _topBounceNeeded = false;
    bool _rightBounceNeeded = false;
    bool _bottomBounceNeeded = false;
    bool _bounceEnabled = false;
    bool _bouncing = false;
    Vec2 _bounceDir;
    float _bounceOriginalSpeed = 0.0f;
    bool _inertiaScrollEnabled = true;
    // Whether the view has scrolled with the current touch: a release after a
    // touch whose moves went elsewhere (a slider being dragged) has no glide.
    bool _sawMoveSincePress = false;
    // Set while the widget search runs for this view: outside any layout it hands a layout
    // back to that layout's own search, which here is the widget search again.
    bool _searchingAsWidget = false;
    ccScrollViewCallback _eventCallback;
};

} // namespace tesmo::ui
