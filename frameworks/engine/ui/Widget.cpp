/*
 * Gives user interface nodes their size, position, look, touch handling, focus and cloning. Size
 * and position are each kept as an absolute value and as a fraction of the parent; a size change
 * goes through storeContentSize to onSizeChanged, which fits the child widgets again. A widget is
 * fitted before its children enter the scene, and its renderers are adapted before it is drawn. A
 * touch passes the hit and clipping tests, then reaches the highlight, the parent widgets and last
 * the callback, sent through WidgetEventQueue. The focused widget and the navigation controller
 * are static, so widgets share them.
 */
#include "ui/Widget.h"

#include "core/Director.h"
#include "core/EventDispatcher.h"
#include "core/EventFocus.h"
#include "core/EventListenerTouchOneByOne.h"
#include "core/Log.h"
#include "core/Touch.h"
#include "ui/FocusNavigationController.h"
#include "ui/Layout.h"
#include "ui/LayoutParameter.h"
#include "ui/WidgetEventQueue.h"

#include <vector>

namespace tesmo::ui
{

// No reference is taken on the widget; the destructor sets this back to null when the focused
// widget dies.
Widget* Widget::_focusedWidget = nullptr;
// Null while navigation is off. enableDpadNavigation creates and destroys it, and the destructor
// of the focused widget destroys it too.
Widget::FocusNavigationController* Widget::_focusNavigationController = nullptr;

namespace
{

// A fraction of a parent dimension, 0 when that dimension is not above 0 (NaN included).
float fractionOf(float value, float whole)
{
    return whole > 0.0f ? value / whole : 0.0f;
}

// A child widget still to fit to the size its parent had when it changed.
struct PendingFit
{
    // Not retained, so a queued child has to stay alive until its turn in the walk.
    Widget* child;
    // A copy, so the fit does not depend on the parent still holding this size when the child's
    // turn comes.
    Size parentSize;
};

// The fits of the size walk under way: a widget resized inside it queues its children here instead
// of walking them itself, so a tree of any depth costs one pass over it and no stack.
std::vector<PendingFit>* s_pendingFits = nullptr;
// While a widget fits itself on entering: its children enter after it and each fits itself then.
bool s_fittingOnEnter = false;

} // namespace

Widget* Widget::create()
{
    auto* widget = new Widget();
    if (widget->init())
    {
        widget->autorelease();
        return widget;
    }
    // The object was not autoreleased yet, so after a failed init it is deleted by hand.
    delete widget;
    return nullptr;
}

Widget::Widget() = default;

Widget::~Widget()
{
    // Takes the touch listener off the dispatcher first, because its handlers hold a plain pointer
    // to this widget.
    setTouchEnabled(false);
    if (_focusNavigationController != nullptr)
        _focusNavigationController->forgetWidget(this);
    if (_focusedWidget == this)
    {
        // The navigation cannot go on from a widget that no longer exists.
        FocusNavigationController::destroy(_focusNavigationController);
        _focusNavigationController = nullptr;
        _focusedWidget = nullptr;
    }
}

bool Widget::init()
{
    if (!ProtectedNode::init())
        return false;
    // Comes before setBright and the sizing below, which call virtual methods that a subclass may
    // answer with its renderer.
    initRenderer();
    setBright(true);
    // dispatchFocusEvent moves the focus by calling this handler, not setFocused. A replacement
    // that does not call onFocusChange leaves the move to the other widget's handler.
    onFocusChanged = [this](Widget* lost, Widget* gained) { onFocusChange(lost, gained); };
    onNextFocusedWidget = nullptr;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    ignoreContentAdaptWithSize(true);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

std::string Widget::getDescription() const
{
    return "Widget";
}

// ---- Life cycle and drawing ----

void Widget::onEnter()
{
    // Saved and put back rather than simply cleared, so a fit that runs inside another does not
    // end the outer one's state early.
    const bool outerFit = s_fittingOnEnter;
    s_fittingOnEnter = true;
    updateSizeAndPosition();
    s_fittingOnEnter = outerFit;
    // Runs after the fit, so the children measure themselves against the size just stored.
    ProtectedNode::onEnter();
}

void Widget::onExit()
{
    unscheduleUpdate();
    ProtectedNode::onExit();
}

void Widget::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // A hidden widget is not adapted here either; that work waits for a visit with the widget
    // visible.
    if (!_visible)
        return;
    // Opened before adaptRenderers, so events sent while adapting or while drawing children fall
    // inside the scope too.
    WidgetEventQueue::VisitScope visiting;
    adaptRenderers();
    ProtectedNode::visit(renderer, parentTransform, parentFlags);
}

// ---- Size ----

bool Widget::parentSizeForPercent(Size& parentSize)
{
    // False leaves parentSize untouched and makes the callers fall back: storeContentSize keeps
    // its percent, setSizePercent its custom size. With the percent size type, the fit in onEnter
    // applies the percent later.
    if (!_running)
        return false;
    if (Widget* widgetParent = getWidgetParent())
        parentSize = widgetParent->getContentSize();
    else if (_parent != nullptr)
        parentSize = _parent->getContentSize();
    else
        return false;
    return true;
}

void Widget::setContentSize(const Size& contentSize)
{
    storeContentSize(contentSize);
    onSizeChanged();
}

void Widget::storeContentSize(const Size& contentSize)
{
    // Stored once before the renderer is asked, because the base getVirtualRendererSize returns
    // _contentSize itself. Without this step a widget with no renderer of its own would keep its
    // old size while _ignoreSize is on.
    ProtectedNode::setContentSize(contentSize);
    // The requested size is remembered even while the renderer's size is shown.
    _customSize = contentSize;
    // Through the node, so the anchor point in points follows the size kept.
    ProtectedNode::setContentSize(_ignoreSize ? getVirtualRendererSize() : contentSize);
    Size parentSize;
    // Example: a custom size of 50 x 30 in a parent of 200 x 120 gives 0.25 on both axes.
    if (parentSizeForPercent(parentSize))
        _sizePercent = Vec2(fractionOf(_customSize.width, parentSize.width),
                            fractionOf(_customSize.height, parentSize.height));
}

void Widget::setSize(const Size& size)
{
    setContentSize(size);
}

void Widget::setSizePercent(const Vec2& percent)
{
    _sizePercent = percent;
    Size computed = _customSize;
    Size parentSize;
    // Example: (0.5, 0.1) of a 400 x 200 parent gives 200 x 20. Without a parent size the last
    // custom size is used.
    if (parentSizeForPercent(parentSize))
        computed = Size(parentSize.width * percent.x, parentSize.height * percent.y);
    storeContentSize(_ignoreSize ? getVirtualRendererSize() : computed);
    // storeContentSize has just overwritten _customSize, with the renderer's size when _ignoreSize
    // is on, so the computed size is put back.
    _customSize = computed;
    onSizeChanged();
}

Size Widget::getLayoutSize() const
{
    return getContentSize();
}

void Widget::ignoreContentAdaptWithSize(bool ignore)
{
    if (_ignoreSize == ignore)
        return;
    // Set before storeContentSize, which reads the flag itself to choose between the renderer's
    // size and the one passed in.
    _ignoreSize = ignore;
    storeContentSize(_ignoreSize ? getVirtualRendererSize() : _customSize);
    onSizeChanged();
}

Node* Widget::getVirtualRenderer()
{
    return this;
}

Size Widget::getVirtualRendererSize() const
{
    return _contentSize;
}

void Widget::updateContentSizeWithTextureSize(const Size& size)
{
    // The given size counts only while _ignoreSize is on; otherwise the custom size is applied
    // again.
    storeContentSize(_ignoreSize ? size : _customSize);
    onSizeChanged();
}

void Widget::onSizeChanged()
{
    if (s_fittingOnEnter)
        return;
    std::vector<PendingFit> walk;
    // The outermost call owns the list and empties it. Calls nested in updateSizeAndPosition find
    // s_pendingFits set, add their own children and return.
    const bool outermost = s_pendingFits == nullptr;
    if (outermost)
        s_pendingFits = &walk;
    // Queued last child first, so each child's subtree is fitted before the next child.
    const Vector<Node*>& children = getChildren();
    // Example: with children A and B, B is pushed and then A. A is popped first and its children
    // land above B, so the order is A, A's children, B.
    for (auto child = children.rbegin(); child != children.rend(); ++child)
    {
        if (auto* widget = dynamic_cast<Widget*>(*child))
            s_pendingFits->push_back({widget, _contentSize});
    }
    if (!outermost)
        return;
    while (!walk.empty())
    {
        // Copied before the pop: the fit below can push onto this same vector, which may move its
        // storage.
        const PendingFit fit = walk.back();
        walk.pop_back();
        fit.child->updateSizeAndPosition(fit.parentSize);
    }
    // Cleared before walk goes out of scope, or the next size change would push into a vector that
    // no longer exists.
    s_pendingFits = nullptr;
}

void Widget::updateSizeAndPosition()
{
    // Without a parent there is nothing to fit to, and size and position stay as they are.
    if (_parent != nullptr)
        updateSizeAndPosition(_parent->getContentSize());
}

void Widget::updateSizeAndPosition(const Size& parentSize)
{
    // The type decides which value is the source: with PERCENT the absolute value is worked out
    // from the parent, otherwise the percent is worked out from the absolute value. Size and
    // position have separate types, so one can follow the parent while the other does not.
    if (_sizeType == SizeType::PERCENT)
    {
        const Size computed(_sizePercent.x * parentSize.width, _sizePercent.y * parentSize.height);
        storeContentSize(_ignoreSize ? getVirtualRendererSize() : computed);
        // Put back for the same reason as in setSizePercent: storeContentSize may have recorded
        // the renderer's size instead.
        _customSize = computed;
    }
    else
    {
        storeContentSize(_ignoreSize ? getVirtualRendererSize() : _customSize);
        _sizePercent = Vec2(fractionOf(_customSize.width, parentSize.width),
                            fractionOf(_customSize.height, parentSize.height));
    }
    onSizeChanged();

    Vec2 position = _position;
    // Example: (0.5, 0.25) in a parent of 200 x 100 gives the position (100, 25).
    if (_positionType == PositionType::PERCENT)
        position = Vec2(_positionPercent.x * parentSize.width, _positionPercent.y * parentSize.height);
    else if (parentSize.width > 0.0f && parentSize.height > 0.0f)
        _positionPercent = Vec2(position.x / parentSize.width, position.y / parentSize.height);
    else
        _positionPercent = Vec2::ZERO;
    setPosition(position);
}

// ---- Position ----

void Widget::setPosition(const Vec2& position)
{
    // The percent is derived here only while running under a widget parent; otherwise the stored
    // one stays until updateSizeAndPosition runs.
    if (_running)
    {
        if (Widget* widgetParent = getWidgetParent())
        {
            const Size& parentSize = widgetParent->getContentSize();
            // Both sides have to be above 0, which also avoids a division by zero: a 200 x 0
            // parent gives a zero percent on both axes.
            if (parentSize.width > 0.0f && parentSize.height > 0.0f)
                _positionPercent = Vec2(position.x / parentSize.width, position.y / parentSize.height);
            else
                _positionPercent = Vec2::ZERO;
        }
    }
    ProtectedNode::setPosition(position);
}

void Widget::setPositionPercent(const Vec2& percent)
{
    _positionPercent = percent;
    // Before the widget runs, the percent is just remembered; updateSizeAndPosition turns it into
    // a position if the position type is PERCENT.
    if (!_running)
        return;
    if (Widget* widgetParent = getWidgetParent())
    {
        const Size& parentSize = widgetParent->getContentSize();
        setPosition(Vec2(parentSize.width * percent.x, parentSize.height * percent.y));
    }
}

Vec2 Widget::getWorldPosition() const
{
    const Size& size = getContentSize();
    // Gives the world point of the anchor, not of the lower left corner: an 80 x 40 widget with a
    // centred anchor converts (40, 20).
    return convertToWorldSpace(Vec2(_anchorPoint.x * size.width, _anchorPoint.y * size.height));
}

float Widget::getLeftBoundary() const
{
    // Example: x 100, anchor 0.5 and width 40 put the left edge at 80 and, through
    // getRightBoundary, the right edge at 120. Scale and rotation do not enter into it.
    return _position.x - _anchorPoint.x * getContentSize().width;
}

float Widget::getBottomBoundary() const
{
    return _position.y - _anchorPoint.y * getContentSize().height;
}

float Widget::getRightBoundary() const
{
    return getLeftBoundary() + getContentSize().width;
}

float Widget::getTopBoundary() const
{
    return getBottomBoundary() + getContentSize().height;
}

// ---- Look ----

void Widget::setEnabled(bool enabled)
{
    _enabled = enabled;
}

void Widget::setBright(bool bright)
{
    _bright = bright;
    if (_bright)
    {
        // Reset first, because setBrightStyle returns early on an unchanged style and the normal
        // look would then not replace the disabled one.
        _brightStyle = BrightStyle::NONE;
        setBrightStyle(BrightStyle::NORMAL);
    }
    else
    {
        onPressStateChangedToDisabled();
    }
}

void Widget::setBrightStyle(BrightStyle style)
{
    if (_brightStyle == style)
        return;
    _brightStyle = style;
    if (style == BrightStyle::NORMAL)
        onPressStateChangedToNormal();
    else if (style == BrightStyle::HIGHLIGHT)
        onPressStateChangedToPressed();
}

void Widget::setHighlighted(bool highlight)
{
    if (highlight == _highlight)
        return;
    _highlight = highlight;
    // A widget that is not bright keeps its disabled look, but _highlight has changed all the
    // same, and onTouchEnded decides by that flag.
    if (_bright)
        setBrightStyle(_highlight ? BrightStyle::HIGHLIGHT : BrightStyle::NORMAL);
    else
        onPressStateChangedToDisabled();
}

void Widget::setFlippedX(bool flippedX)
{
    _flippedX = flippedX;
    updateFlippedX();
}

void Widget::setFlippedY(bool flippedY)
{
    _flippedY = flippedY;
    updateFlippedY();
}

// ---- Touches ----

void Widget::setTouchEnabled(bool enabled)
{
    // Keeps creation and release of the listener in pairs: a second enable would otherwise
    // overwrite the pointer to a listener still registered.
    if (enabled == _touchEnabled)
        return;
    _touchEnabled = enabled;
    if (_touchEnabled)
    {
        _touchListener = EventListenerTouchOneByOne::create();
        // create returns an autoreleased listener; this reference keeps the pointer valid until
        // the release on disabling.
        _touchListener->retain();
        _touchListener->setSwallowTouches(true);
        _touchListener->onTouchBegan = [this](Touch* touch, Event* event)
        {
            // Holds the widget for the length of the handler, since a callback may drop the last
            // outside reference while members are still in use. The other three handlers do the
            // same.
            KeepAlive keepAlive(this);
            return onTouchBegan(touch, event);
        };
        _touchListener->onTouchMoved = [this](Touch* touch, Event* event)
        {
            KeepAlive keepAlive(this);
            onTouchMoved(touch, event);
        };
        _touchListener->onTouchEnded = [this](Touch* touch, Event* event)
        {
            KeepAlive keepAlive(this);
            onTouchEnded(touch, event);
        };
        _touchListener->onTouchCancelled = [this](Touch* touch, Event* event)
        {
            KeepAlive keepAlive(this);
            onTouchCancelled(touch, event);
        };
        _eventDispatcher->addEventListenerWithSceneGraphPriority(_touchListener, this);
    }
    else
    {
        _eventDispatcher->removeEventListener(_touchListener);
        _touchListener->release();
        _touchListener = nullptr;
    }
}

void Widget::addTouchEventListener(const ccWidgetTouchCallback& callback)
{
    _touchEventCallback = callback;
}

Widget* Widget::getWidgetParent()
{
    return dynamic_cast<Widget*>(_parent);
}

Widget* Widget::getAncestorWidget(Node* node)
{
    // Climbs past plain nodes, unlike getWidgetParent, which gives null when the direct parent is
    // not a widget.
    for (Node* parent = node != nullptr ? node->getParent() : nullptr; parent != nullptr;
         parent = parent->getParent())
    {
        if (auto* widget = dynamic_cast<Widget*>(parent))
            return widget;
    }
    return nullptr;
}

bool Widget::isAncestorsEnabled()
{
    // Looks at ancestors alone; onTouchBegan checks the widget's own flag separately.
    for (Widget* ancestor = getAncestorWidget(this); ancestor != nullptr; ancestor = getAncestorWidget(ancestor))
    {
        if (!ancestor->isEnabled())
            return false;
    }
    return true;
}

bool Widget::isAncestorsVisible(Node* node)
{
    // Looks at plain nodes as well as widgets, because a hidden node hides what is below it.
    for (Node* parent = node->getParent(); parent != nullptr; parent = parent->getParent())
    {
        if (!parent->isVisible())
            return false;
    }
    return true;
}

bool Widget::hitTest(const Vec2& point) const
{
    // Sized first: a text that changed since its last draw takes its new size and anchor.
    const Size& size = getContentSize();
    const Vec2 local = convertToNodeSpace(point);
    // Tested in the widget's own space, so its scale and rotation count. The edges belong to it: a
    // width of 100 accepts both x 0 and x 100.
    return local.x >= 0.0f && local.x <= size.width && local.y >= 0.0f && local.y <= size.height;
}

bool Widget::isClippingParentContainsPoint(const Vec2& point)
{
    // Finds the nearest clipping Layout up the chain of widget parents and tests the point there;
    // that layout then asks its own clipping parent, so the point must lie inside them all. With
    // no such layout the point passes. The climb ends at a parent that is not a widget.
    _affectByClipping = false;
    Layout* clippingParent = nullptr;
    for (Widget* parent = getWidgetParent(); parent != nullptr; parent = parent->getWidgetParent())
    {
        auto* layout = dynamic_cast<Layout*>(parent);
        if (layout != nullptr && layout->isClippingEnabled())
        {
            clippingParent = layout;
            break;
        }
    }
    if (clippingParent == nullptr)
        return true;
    _affectByClipping = true;
    if (!clippingParent->hitTest(point))
        return false;
    return clippingParent->isClippingParentContainsPoint(point);
}

void Widget::fireTouchCallback(TouchEventType type)
{
    if (_touchEventCallback)
    {
        // A copy: the callback may replace itself while it runs.
        sendWidgetEvent([this, type, callback = _touchEventCallback] { callback(this, type); });
    }
}

void Widget::sendWidgetEvent(std::function<void()> event)
{
    WidgetEventQueue::send(this, std::move(event));
}

bool Widget::onTouchBegan(Touch* touch, Event* /*event*/)
{
    // Cleared first, so a touch turned down by the checks below does not keep the hit of an
    // earlier one.
    _hitted = false;
    if (isVisible() && isEnabled() && isAncestorsEnabled() && isAncestorsVisible(this))
    {
        _touchBeganPosition = touch->getLocation();
        // The second test turns down a point that is inside this widget but on a part cut off by a
        // clipping layout.
        _hitted = hitTest(_touchBeganPosition) && isClippingParentContainsPoint(_touchBeganPosition);
    }
    // After false the listener gets no move or end for this touch.
    if (!_hitted)
        return false;
    setHighlighted(true);
    if (Widget* widgetParent = getWidgetParent())
        widgetParent->interceptTouchEvent(TouchEventType::BEGAN, this, touch);
    pushDownEvent();
    return true;
}

void Widget::onTouchMoved(Touch* touch, Event* /*event*/)
{
    _touchMovePosition = touch->getLocation();
    // Sliding off the widget clears the highlight and sliding back restores it; its state at the
    // end decides between ENDED and CANCELED.
    setHighlighted(hitTest(_touchMovePosition));
    if (Widget* widgetParent = getWidgetParent())
        widgetParent->interceptTouchEvent(TouchEventType::MOVED, this, touch);
    moveEvent();
}

void Widget::onTouchEnded(Touch* touch, Event* /*event*/)
{
    _touchEndPosition = touch->getLocation();
    if (Widget* widgetParent = getWidgetParent())
        widgetParent->interceptTouchEvent(TouchEventType::ENDED, this, touch);
    // Read after the parents were told, so a parent that clears the highlight on ENDED turns the
    // release into a cancel, and before the next line resets it.
    const bool highlighted = _highlight;
    setHighlighted(false);
    if (highlighted)
        releaseUpEvent();
    else
        cancelUpEvent();
}

void Widget::onTouchCancelled(Touch* /*touch*/, Event* /*event*/)
{
    setHighlighted(false);
    cancelUpEvent();
}

void Widget::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch)
{
    // Passes the event up with its original sender. An override that does not call this method
    // stops it there.
    if (Widget* widgetParent = getWidgetParent())
        widgetParent->interceptTouchEvent(event, sender, touch);
}

void Widget::pushDownEvent()
{
    fireTouchCallback(TouchEventType::BEGAN);
}

void Widget::moveEvent()
{
    fireTouchCallback(TouchEventType::MOVED);
}

void Widget::releaseUpEvent()
{
    fireTouchCallback(TouchEventType::ENDED);
}

void Widget::cancelUpEvent()
{
    fireTouchCallback(TouchEventType::CANCELED);
}

// ---- Own parts ----

void Widget::removeProtectedChild(Node* child, bool cleanup)
{
    // isOwnPart names the parts that stay, and a subclass can extend it. A null child skips the
    // test and goes on to the node's method.
    if (child != nullptr && isOwnPart(child))
    {
        log("%s: a widget's own part cannot be removed", getDescription().c_str());
        return;
    }
    ProtectedNode::removeProtectedChild(child, cleanup);
}

void Widget::removeAllProtectedChildrenWithCleanup(bool cleanup)
{
    // A copy: the list shrinks under the removal.
    const Vector<Node*> children = _protectedChildren;
    // Remembered so that one message is logged after the loop, however many parts were kept.
    bool keptPart = false;
    for (Node* child : children)
    {
        if (isOwnPart(child))
            keptPart = true;
        else
            ProtectedNode::removeProtectedChild(child, cleanup);
    }
    if (keptPart)
        log("%s: a widget keeps its own parts", getDescription().c_str());
}

// ---- Layout parameters ----

void Widget::setLayoutParameter(LayoutParameter* parameter)
{
    if (parameter == nullptr)
        return;
    // Stored under its layout type, so parameters of different types can be held together; the one
    // set last becomes current.
    const int type = static_cast<int>(parameter->getLayoutType());
    _layoutParameterDictionary.insert(type, parameter);
    _layoutParameterType = type;
}

LayoutParameter* Widget::getLayoutParameter() const
{
    return getLayoutParameter(_layoutParameterType);
}

LayoutParameter* Widget::getLayoutParameter(int type) const
{
    return _layoutParameterDictionary.at(type);
}

// ---- Focus ----

void Widget::setFocused(bool focused)
{
    _focused = focused;
    // Losing the focus clears just the flag; _focusedWidget changes here when a widget takes the
    // focus.
    if (focused)
    {
        _focusedWidget = this;
        if (_focusNavigationController != nullptr)
            _focusNavigationController->setFirstFocusedWidget(this);
    }
}

void Widget::onFocusChange(Widget* widgetLostFocus, Widget* widgetGetFocus)
{
    // With the default handlers this runs once for the gaining and once for the losing widget,
    // with the same arguments, so it has to bear being repeated.
    if (widgetLostFocus != nullptr)
        widgetLostFocus->setFocused(false);
    if (widgetGetFocus != nullptr)
        widgetGetFocus->setFocused(true);
}

void Widget::dispatchFocusEvent(Widget* widgetLoseFocus, Widget* widgetGetFocus)
{
    // The widget named as the loser may not hold the focus. With A focused, a call with (B, C)
    // becomes (A, C).
    if (widgetLoseFocus != nullptr && !widgetLoseFocus->isFocused())
        widgetLoseFocus = _focusedWidget;
    if (widgetGetFocus == widgetLoseFocus)
        return;
    if (widgetGetFocus != nullptr && widgetGetFocus->onFocusChanged)
        widgetGetFocus->onFocusChanged(widgetLoseFocus, widgetGetFocus);
    if (widgetLoseFocus != nullptr && widgetLoseFocus->onFocusChanged)
        widgetLoseFocus->onFocusChanged(widgetLoseFocus, widgetGetFocus);
    // Sent last, so with the default handlers the flags have already changed when listeners get
    // it.
    EventFocus event(widgetLoseFocus, widgetGetFocus);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

void Widget::requestFocus()
{
    if (this == _focusedWidget)
        return;
    dispatchFocusEvent(_focusedWidget, this);
}

Widget* Widget::getCurrentFocusedWidget() const
{
    return _focusedWidget;
}

Widget* Widget::findNextFocusedWidget(FocusDirection direction, Widget* current)
{
    // The order of the cases matters. A widget chosen by the handler gets the focus at once;
    // without one, a widget that is not focused returns current unless that is a Layout. Then the
    // parent layout is asked, and after it current itself if it is a layout.
    if (onNextFocusedWidget && onNextFocusedWidget(direction) != nullptr)
    {
        Widget* next = onNextFocusedWidget(direction);
        dispatchFocusEvent(this, next);
        return next;
    }
    if (!isFocused() && dynamic_cast<Layout*>(current) == nullptr)
        return current;
    if (auto* parentLayout = dynamic_cast<Layout*>(_parent))
        return parentLayout->findNextFocusedWidget(direction, current);
    if (auto* currentLayout = dynamic_cast<Layout*>(current))
        return currentLayout->findNextFocusedWidget(direction, current);
    return current;
}

void Widget::enableDpadNavigation(bool enable)
{
    if (enable)
    {
        if (_focusNavigationController == nullptr)
        {
            _focusNavigationController = new FocusNavigationController();
            // A controller made after a widget took the focus starts from that widget; later
            // changes reach it through setFocused.
            _focusNavigationController->setFirstFocusedWidget(_focusedWidget);
        }
        _focusNavigationController->enableFocusNavigation(true);
    }
    else
    {
        FocusNavigationController::destroy(_focusNavigationController);
        _focusNavigationController = nullptr;
    }
}

// ---- Clone ----

Widget* Widget::clone()
{
    // Virtual, so a subclass can supply a copy of its own type. The children come last and are
    // cloned the same way, which copies the tree of widgets below.
    Widget* copy = createCloneInstance();
    copy->copyProperties(this);
    copy->copyClonedWidgetChildren(this);
    return copy;
}

Widget* Widget::createCloneInstance()
{
    return Widget::create();
}

// Hook for a subclass's own fields; copyProperties calls it once the base values are in place.
void Widget::copySpecialProperties(Widget* /*model*/)
{
}

void Widget::copyClonedWidgetChildren(Widget* model)
{
    for (Node* child : model->getChildren())
    {
        // Plain nodes among the children are not copied.
        if (auto* widget = dynamic_cast<Widget*>(child))
            addChild(widget->clone());
    }
}

void Widget::copyProperties(Widget* model)
{
    if (model == nullptr)
        return;
    setEnabled(model->isEnabled());
    setVisible(model->isVisible());
    setBright(model->isBright());
    setTouchEnabled(model->isTouchEnabled());
    setLocalZOrder(model->getLocalZOrder());
    setTag(model->getTag());
    setName(model->getName());
    setActionTag(model->getActionTag());
    // Assigned directly, because ignoreContentAdaptWithSize would resize the widget and fit its
    // children just before the next line does so again.
    _ignoreSize = model->_ignoreSize;
    setContentSize(model->getContentSize());
    // setContentSize has set _customSize to the model's shown size and may have derived a percent
    // from this widget's own parent, so the model's values are copied after it.
    _customSize = model->_customSize;
    _sizeType = model->getSizeType();
    _sizePercent = model->_sizePercent;
    _positionType = model->_positionType;
    _positionPercent = model->_positionPercent;
    setPosition(model->getPosition());
    setAnchorPoint(model->getAnchorPoint());
    setScaleX(model->getScaleX());
    setScaleY(model->getScaleY());
    setRotation(model->getRotation());
    setRotationSkewX(model->getRotationSkewX());
    setRotationSkewY(model->getRotationSkewY());
    setFlippedX(model->isFlippedX());
    setFlippedY(model->isFlippedY());
    setColor(model->getColor());
    setOpacity(model->getOpacity());
    _touchEventCallback = model->_touchEventCallback;
    setFocused(model->isFocused());
    setFocusEnabled(model->isFocusEnabled());
    copySpecialProperties(model);

    // The parameters are cloned, so the two widgets do not share them.
    for (const auto& [type, parameter] : model->_layoutParameterDictionary)
        setLayoutParameter(parameter->clone());
    // The model's current kind stays current, whatever order the map gave.
    _layoutParameterType = model->_layoutParameterType;
    // Fits child widgets already present to the copied values; in clone, the model's children are
    // added after this.
    onSizeChanged();
}

} // namespace tesmo::ui
