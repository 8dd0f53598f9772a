#pragma once

#include "core/KeepAlive.h"
#include "core/Map.h"
#include "core/ProtectedNode.h"
#include "ui/LayoutParameterProtocol.h"

#include <functional>

namespace tesmo
{
class Event;
class EventListenerTouchOneByOne;
class Touch;
} // namespace tesmo

namespace tesmo::ui
{

class LayoutParameter;

// Base of the UI widgets: a size and position that may follow the parent
// widget, its own touch handling reported to one callback (ancestor widgets
// hear every phase first and may take the touch over), a bright, highlighted or
// disabled look that subclasses render, layout parameters and a clone protocol.
// A plain widget draws nothing. A size change fits the widget children below it
// in one pass, without recursion: a change made inside that pass queues its own
// children into it. On entering, a widget fits only itself; its children fit
// themselves as they enter after it.
class Widget : public ProtectedNode, public LayoutParameterProtocol
{
public:
    enum class FocusDirection
    {
        LEFT = 0,
        RIGHT = 1,
        UP = 2,
        DOWN = 3,
    };
    enum class PositionType
    {
        ABSOLUTE = 0,
        PERCENT = 1,
    };
    enum class SizeType
    {
        ABSOLUTE = 0,
        PERCENT = 1,
    };
    enum class TouchEventType
    {
        BEGAN = 0,
        MOVED = 1,
        ENDED = 2,
        CANCELED = 3,
    };
    enum class TextureResType
    {
        LOCAL = 0,
        PLIST = 1,
    };
    enum class BrightStyle
    {
        NONE = -1,
        NORMAL = 0,
        HIGHLIGHT = 1,
    };

    using ccWidgetTouchCallback = std::function<void(Ref*, TouchEventType)>;

    class FocusNavigationController;

    static Widget* create();

    Widget();
    ~Widget() override;

    bool init() override;
    std::string getDescription() const override;

    // ---- Look and touches ----
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return _enabled; }
    void setBright(bool bright);
    bool isBright() const { return _bright; }
    void setBrightStyle(BrightStyle style);
    bool isHighlighted() const { return _highlight; }
    void setHighlighted(bool highlight);
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return _touchEnabled; }
    void addTouchEventListener(const ccWidgetTouchCallback& callback);
    const ccWidgetTouchCallback& getTouchEventCallback() const { return _touchEventCallback; }

    virtual bool hitTest(const Vec2& point) const;
    bool isClippingParentContainsPoint(const Vec2& point);
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    virtual void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch);
    const Vec2& getTouchBeganPosition() const { return _touchBeganPosition; }
    const Vec2& getTouchMovePosition() const { return _touchMovePosition; }
    const Vec2& getTouchEndPosition() const { return _touchEndPosition; }
    Widget* getWidgetParent();
    bool isAffectedByClipping() const { return _affectByClipping; }

    // ---- Flipping ----
    virtual void setFlippedX(bool flippedX);
    virtual bool isFlippedX() const { return _flippedX; }
    virtual void setFlippedY(bool flippedY);
    virtual bool isFlippedY() const { return _flippedY; }

    // ---- Size and position ----
    void setContentSize(const Size& contentSize) override;
    virtual void setSize(const Size& size);
    virtual void setSizePercent(const Vec2& percent);
    const Vec2& getSizePercent() const { return _sizePercent; }
    void setSizeType(SizeType type) { _sizeType = type; }
    SizeType getSizeType() const { return _sizeType; }
    const Size& getCustomSize() const { return _customSize; }
    virtual Size getLayoutSize() const;
    virtual void ignoreContentAdaptWithSize(bool ignore);
    bool isIgnoreContentAdaptWithSize() const { return _ignoreSize; }
    virtual Node* getVirtualRenderer();
    virtual Size getVirtualRendererSize() const;
    void updateContentSizeWithTextureSize(const Size& size);
    void updateSizeAndPosition();
    void updateSizeAndPosition(const Size& parentSize);

    using ProtectedNode::setPosition;
    void setPosition(const Vec2& position) override;
    void setPositionPercent(const Vec2& percent);
    const Vec2& getPositionPercent() const { return _positionPercent; }
    void setPositionType(PositionType type) { _positionType = type; }
    PositionType getPositionType() const { return _positionType; }
    Vec2 getWorldPosition() const;
    float getLeftBoundary() const;
    float getBottomBoundary() const;
    float getRightBoundary() const;
    float getTopBoundary() const;

    // ---- Layout parameters ----
    void setLayoutParameter(LayoutParameter* parameter);
    LayoutParameter* getLayoutParameter() const override;
    LayoutParameter* getLayoutParameter(int type) const;
    const Map<int, LayoutParameter*>& getLayoutParameters() const { return _layoutParameterDictionary; }

    // ---- Focus ----
    bool isFocused() const { return _focused; }
    void setFocused(bool focused);
    bool isFocusEnabled() const { return _focusEnabled; }
    void setFocusEnabled(bool enabled) { _focusEnabled = enabled; }
    virtual Widget* findNextFocusedWidget(FocusDirection direction, Widget* current);
    void requestFocus();
    Widget* getCurrentFocusedWidget() const;
    void dispatchFocusEvent(Widget* widgetLoseFocus, Widget* widgetGetFocus);
    static void enableDpadNavigation(bool enable);

    // ---- Other ----
    void setActionTag(int tag) { _actionTag = tag; }
    int getActionTag() const { return _actionTag; }
    Widget* clone();
    void copyProperties(Widget* model);

    // The widget's own parts (renderers, labels, containers) stay while it lives: a script
    // removing one would leave the widget pointing at a freed node. The call is refused with a
    // log line; other protected children go as usual.
    void removeProtectedChild(Node* child, bool cleanup = true) override;
    void removeAllProtectedChildrenWithCleanup(bool cleanup) override;

    void onEnter() override;
    void onExit() override;
    using ProtectedNode::visit;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

    // (losing, gaining); init binds it to onFocusChange.
    std::function<void(Widget*, Widget*)> onFocusChanged;
    std::function<Widget*(FocusDirection)> onNextFocusedWidget;

protected:
    // True for a protected child the widget keeps a pointer to.
    virtual bool isOwnPart(const Node* /*child*/) const { return false; }
    // How the widget itself lets go of one of its parts (when it replaces it).
    void removePart(Node* part) { ProtectedNode::removeProtectedChild(part, true); }
    virtual void onSizeChanged();
    virtual void initRenderer() {}
    virtual void onPressStateChangedToNormal() {}
    virtual void onPressStateChangedToPressed() {}
    virtual void onPressStateChangedToDisabled() {}
    void pushDownEvent();
    void moveEvent();
    virtual void releaseUpEvent();
    virtual void cancelUpEvent();
    virtual void updateFlippedX() {}
    virtual void updateFlippedY() {}
    virtual void adaptRenderers() {}
    virtual Widget* createCloneInstance();
    virtual void copySpecialProperties(Widget* model);
    virtual void copyClonedWidgetChildren(Widget* model);
    void onFocusChange(Widget* widgetLostFocus, Widget* widgetGetFocus);
    // The nearest ancestor node that is a widget, null when none is.
    Widget* getAncestorWidget(Node* node);
    bool isAncestorsEnabled();
    bool isAncestorsVisible(Node* node);
    // Parent size for percent sizes: the widget parent's, else the parent node's.
    bool parentSizeForPercent(Size& parentSize);
    // setContentSize without onSizeChanged, for callers that finish their own change first.
    void storeContentSize(const Size& contentSize);
    void fireTouchCallback(TouchEventType type);
    // Sends one of this widget's events: at once, with this widget kept alive until the handler
    // returns, or, while a widget's visit runs, held with this widget retained until the next
    // scheduler update (and dropped if this widget has left the scene by then).
    void sendWidgetEvent(std::function<void()> event);

    // Keeps a widget alive while code that may call into scripts runs on it: a handler may
    // remove the widget, or its parent, from the tree.
    using KeepAlive = tesmo::KeepAlive;

    bool _enabled = true;
    bool _bright = true;
    bool _touchEnabled = false;
    bool _highlight = false;
    bool _affectByClipping = false;
    bool _ignoreSize = false;
    BrightStyle _brightStyle = BrightStyle::NONE;
    SizeType _sizeType = SizeType::ABSOLUTE;
    PositionType _positionType = PositionType::ABSOLUTE;
    int _actionTag = 0;
    Size _customSize;
    Vec2 _sizePercent;
    Vec2 _positionPercent;
    bool _hitted = false;
    EventListenerTouchOneByOne* _touchListener = nullptr;
    Vec2 _touchBeganPosition;
    Vec2 _touchMovePosition;
    Vec2 _touchEndPosition;
    bool _flippedX = false;
    bool _flippedY = false;
    Map<int, LayoutParameter*> _layoutParameterDictionary;
    int _layoutParameterType = 0;
    bool _focused = false;
    bool _focusEnabled = true;
    ccWidgetTouchCallback _touchEventCallback;

    static Widget* _focusedWidget;
    static FocusNavigationController* _focusNavigationController;

    friend class FocusNavigationController;
};

} // namespace tesmo::ui
