/*
 * Shows a window onto a larger inner container and moves that container by drags, timed scrolls,
 * inertia and bounces. Children and the layout type given to the view are passed on to the
 * container. Touches go through press, move and release handlers, and a release may start a bounce
 * or inertia. From then on update() advances the motion by frame time, and the scroll and bounce
 * steps are clipped at their limits before moveChildren applies them. Targets are container
 * positions: scrollToBottom aims at y 0, scrollToTop at the view's height minus the container's.
 */
#include "ui/ScrollView.h"

#include "core/Log.h"
#include "core/Touch.h"

#include <algorithm>
#include <cmath>

namespace tesmo::ui
{

// These name the way the container moves, not the part that comes into view: a container moving up
// shows what lies further down. endRecordSlidAction uses them for one-axis drags.
const Vec2 SCROLLDIR_UP(0.0f, 1.0f);
const Vec2 SCROLLDIR_DOWN(0.0f, -1.0f);
const Vec2 SCROLLDIR_LEFT(-1.0f, 0.0f);
const Vec2 SCROLLDIR_RIGHT(1.0f, 0.0f);

ObjectFactory::TInfo ScrollView::__Type("ScrollView", &ScrollView::createInstance);

namespace
{

// checkNeedBounce divides the overshoot by this, so a bounce takes about the same time whatever
// its length: 60 units run at 300 a second, 20 units at 100.
constexpr float kBounceBackTime = 0.2f;
// A press timed at this many seconds or less starts no inertia, which also keeps
// endRecordSlidAction from dividing by zero.
constexpr float kMinimumSlidTime = 0.016f;
// In units per second. With the deceleration of 1000 that endRecordSlidAction sets, the fastest
// flick coasts for one second and about 500 units.
constexpr double kMaximumInertiaSpeed = 1000.0;
constexpr int kInnerContainerZOrder = 1;
constexpr int kInnerContainerTag = 1;

// Needed ahead of clamps and comparisons: ordered comparisons with NaN are false, so a NaN
// coordinate could slip past them into the container's position.
bool isFiniteVector(const Vec2& value)
{
    return std::isfinite(value.x) && std::isfinite(value.y);
}

} // namespace

// The view comes back autoreleased, so the caller must retain it or add it to a parent to keep it.
// A failed init gives null.
ScrollView* ScrollView::create()
{
    auto* view = new ScrollView();
    if (view->init())
    {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

Ref* ScrollView::createInstance()
{
    return create();
}

ScrollView::ScrollView()
{
    setTouchEnabled(true);
}

ScrollView::~ScrollView() = default;

bool ScrollView::init()
{
    if (!Layout::init())
        return false;
    // The container may be larger than the view, and clipping hides what sticks out. Its own touch
    // is turned off so that drags over it are left to the view.
    setClippingEnabled(true);
    if (_innerContainer != nullptr)
        _innerContainer->setTouchEnabled(false);
    return true;
}

std::string ScrollView::getDescription() const
{
    return "ScrollView";
}

void ScrollView::initRenderer()
{
    Layout::initRenderer();
    _innerContainer = Layout::create();
    // Goes in as a protected child because the view's addChild hands its argument to the
    // container, which here would be the container itself.
    addProtectedChild(_innerContainer, kInnerContainerZOrder, kInnerContainerTag);
}

void ScrollView::onEnter()
{
    Layout::onEnter();
    // update() drives scrolling and bouncing and times the press; without this call a started
    // scroll would stand still and no release would gain inertia.
    scheduleUpdate();
}

void ScrollView::update(float dt)
{
    // The steps below send events to the caller's handler, which may release the view while its
    // members are still needed.
    KeepAlive keepAlive(this);
    // Scrolling runs before bouncing because a scroll that ends past an edge sets _bouncing
    // through checkNeedBounce, and the bounce then takes its first step in the same frame.
    if (_autoScroll)
        autoScrollChildren(dt);
    if (_bouncing)
        bounceChildren(dt);
    // Press time grows by whole frames, so a press and release between two updates counts as 0 and
    // gives no inertia.
    if (_bePressed)
        _slidTime += dt;
}

// ---- Settings ----

void ScrollView::setDirection(Direction direction)
{
    _direction = direction;
}

Size ScrollView::getInnerContainerSize() const
{
    return _innerContainer != nullptr ? _innerContainer->getContentSize() : Size::ZERO;
}

// Resizes the container, never below the view's own size, then shifts it so that the part on show
// stays put, and last pulls its edges back to the view's where a gap is left. The shift goes
// through scrollChildren and therefore sends scroll events as a drag does.
void ScrollView::setInnerContainerSize(const Size& size)
{
    if (!std::isfinite(size.width) || !std::isfinite(size.height))
    {
        log("ScrollView: an inner container size that is not a finite number is ignored");
        return;
    }
    if (_innerContainer == nullptr)
        return;
    KeepAlive keepAlive(this);
    const float width = _contentSize.width;
    const float height = _contentSize.height;
    const Size oldSize = _innerContainer->getContentSize();
    const Size newSize(std::max(size.width, width), std::max(size.height, height));
    _innerContainer->setContentSize(newSize);

    // Old minus new size keeps the top edge in place. In a view 200 high, a container shrinking
    // from 500 to 400 at y -300 has its top drop from 200 to 100; the offset of 100 lifts it back
    // to 200.
    const float offsetX = oldSize.width - newSize.width;
    const float offsetY = oldSize.height - newSize.height;
    // Measured after the resize. In a view 300 wide, a container cut from 800 to 600 at x -500 has
    // its right edge at 100, so it moves right by 200. If the edge still lies outside the view,
    // nothing needs to move sideways.
    const bool rightEdgeInside = containerRight() <= width;
    switch (_direction)
    {
    case Direction::VERTICAL: scrollChildren(0.0f, offsetY); break;
    case Direction::HORIZONTAL:
        if (rightEdgeInside)
            scrollChildren(offsetX, 0.0f);
        break;
    case Direction::BOTH: scrollChildren(rightEdgeInside ? offsetX : 0.0f, offsetY); break;
    default: break;
    }
    // scrollChildren ran the caller's handler, so the pointer is tested again before use.
    if (_innerContainer == nullptr)
        return;

    const Size innerSize = _innerContainer->getContentSize();
    const Vec2 anchor = _innerContainer->getAnchorPoint();
    // The left edge lies at x minus anchor.x times the width, so this x puts it at 0: with an
    // anchor of 0.5 and a width of 800, x is 400.
    if (containerLeft() > 0.0f)
        _innerContainer->setPosition(Vec2(anchor.x * innerSize.width, _innerContainer->getPosition().y));
    // The right edge lies (1 - anchor.x) times the width beyond x. With an anchor of 0.5, a width
    // of 800 and a view 300 wide, x becomes 300 - 400 = -100 and the edge lands on 300.
    if (containerRight() < width)
        _innerContainer->setPosition(
            Vec2(width - (1.0f - anchor.x) * innerSize.width, _innerContainer->getPosition().y));
    if (_innerContainer->getPosition().y > 0.0f)
        _innerContainer->setPosition(Vec2(_innerContainer->getPosition().x, anchor.y * innerSize.height));
    // The same sum as for the right edge, taken upwards: it closes a gap between the container's
    // top and the view's.
    if (containerTop() < height)
        _innerContainer->setPosition(
            Vec2(_innerContainer->getPosition().x, height - (1.0f - anchor.y) * innerSize.height));
}

void ScrollView::addEventListener(const ccScrollViewCallback& callback)
{
    _eventCallback = callback;
}

// ---- Edges ----

float ScrollView::containerLeft() const
{
    // The four edge getters are read afresh for each test because every move changes them; without
    // a container they answer 0.
    return _innerContainer != nullptr ? _innerContainer->getLeftBoundary() : 0.0f;
}

float ScrollView::containerRight() const
{
    return _innerContainer != nullptr ? _innerContainer->getRightBoundary() : 0.0f;
}

float ScrollView::containerBottom() const
{
    return _innerContainer != nullptr ? _innerContainer->getBottomBoundary() : 0.0f;
}

float ScrollView::containerTop() const
{
    return _innerContainer != nullptr ? _innerContainer->getTopBoundary() : 0.0f;
}

// ---- Size ----

void ScrollView::onSizeChanged()
{
    Layout::onSizeChanged();
    const float width = _contentSize.width;
    const float height = _contentSize.height;
    _topBoundary = height;
    _rightBoundary = width;
    // With bouncing on, an edge may be dragged a third of the view inwards: in a view 300 high the
    // container's bottom may rise to 100 and its top may sink to 200.
    _bounceTopBoundary = height - height / 3.0f;
    _bounceBottomBoundary = height / 3.0f;
    _bounceLeftBoundary = width / 3.0f;
    _bounceRightBoundary = width - width / 3.0f;
    if (_innerContainer == nullptr)
        return;
    const Size innerSize = _innerContainer->getContentSize();
    // Keeps the container at least as large as the view on both axes, so that a resting container
    // leaves no gap.
    _innerContainer->setContentSize(
        Size(std::max(innerSize.width, width), std::max(innerSize.height, height)));
    // A resize drops the current scroll position and goes back to the one scrollToTop aims at: for
    // a view of 200 and a container of 500, y is -300.
    _innerContainer->setPosition(Vec2(0.0f, height - _innerContainer->getContentSize().height));
}

// ---- Moving ----

void ScrollView::moveChildren(float offsetX, float offsetY)
{
    if (_innerContainer == nullptr)
        return;
    // Applies the offset without testing limits; the callers clip it first.
    _moveChildPoint = _innerContainer->getPosition() + Vec2(offsetX, offsetY);
    _innerContainer->setPosition(_moveChildPoint);
}

// Returns true while the motion may go on and false once a limit was met; autoScrollChildren ends
// its scroll on false. The SCROLLING event is sent before the container is looked at or moved,
// hence the null test after it.
bool ScrollView::scrollChildren(float touchOffsetX, float touchOffsetY)
{
    scrollingEvent();
    if (_innerContainer == nullptr)
        return true;
    switch (_direction)
    {
    case Direction::VERTICAL: return scrollChildrenVertical(touchOffsetX, touchOffsetY);
    case Direction::HORIZONTAL: return scrollChildrenHorizontal(touchOffsetX, touchOffsetY);
    case Direction::BOTH: return scrollChildrenBoth(touchOffsetX, touchOffsetY);
    default: return true;
    }
}

bool ScrollView::scrollChildrenVertical(float /*touchOffsetX*/, float touchOffsetY)
{
    // The limits lie inside the view while bouncing is on and on its edges otherwise. With
    // bouncing in a view 300 high, a bottom edge at 80 moved by 50 would reach 130, past the limit
    // of 100, so only 20 is applied and the result is false.
    const float bottomLimit = _bounceEnabled ? _bounceBottomBoundary : _bottomBoundary;
    const float topLimit = _bounceEnabled ? _bounceTopBoundary : _topBoundary;
    const float bottom = containerBottom();
    const float top = containerTop();
    float realOffset = touchOffsetY;
    bool scrollEnabled = true;
    if (bottom + touchOffsetY >= bottomLimit)
    {
        realOffset = bottomLimit - bottom;
        scrollToBottomEvent();
        scrollEnabled = false;
    }
    if (top + touchOffsetY <= topLimit)
    {
        realOffset = topLimit - top;
        scrollToTopEvent();
        scrollEnabled = false;
    }
    // The edge event has been sent by now, ahead of the move it reports.
    moveChildren(0.0f, realOffset);
    return scrollEnabled;
}

bool ScrollView::scrollChildrenHorizontal(float touchOffsetX, float /*touchOffsetY*/)
{
    // As in the vertical case, seen from the right: in a bouncing view 300 wide, a right edge at
    // 250 moved by -80 would reach 170, below the limit of 200, so the step becomes -50.
    const float rightLimit = _bounceEnabled ? _bounceRightBoundary : _rightBoundary;
    const float leftLimit = _bounceEnabled ? _bounceLeftBoundary : _leftBoundary;
    const float right = containerRight();
    const float left = containerLeft();
    float realOffset = touchOffsetX;
    bool scrollEnabled = true;
    if (right + touchOffsetX <= rightLimit)
    {
        realOffset = rightLimit - right;
        scrollToRightEvent();
        scrollEnabled = false;
    }
    if (left + touchOffsetX >= leftLimit)
    {
        realOffset = leftLimit - left;
        scrollToLeftEvent();
        scrollEnabled = false;
    }
    moveChildren(realOffset, 0.0f);
    return scrollEnabled;
}

// Clips each axis by itself: if one meets its limit the other still moves its full offset, but the
// result is false for the step as a whole.
bool ScrollView::scrollChildrenBoth(float touchOffsetX, float touchOffsetY)
{
    const float leftLimit = _bounceEnabled ? _bounceLeftBoundary : _leftBoundary;
    const float rightLimit = _bounceEnabled ? _bounceRightBoundary : _rightBoundary;
    const float bottomLimit = _bounceEnabled ? _bounceBottomBoundary : _bottomBoundary;
    const float topLimit = _bounceEnabled ? _bounceTopBoundary : _topBoundary;
    const float left = containerLeft();
    const float right = containerRight();
    const float bottom = containerBottom();
    const float top = containerTop();
    float realOffsetX = touchOffsetX;
    float realOffsetY = touchOffsetY;
    bool scrollEnabled = true;

    // The sign tests leave out an axis that does not move. Without them a purely vertical drag
    // with the container resting on its left limit would report that edge and stop the scroll.
    if (touchOffsetX > 0.0f && left + touchOffsetX >= leftLimit)
    {
        realOffsetX = leftLimit - left;
        scrollToLeftEvent();
        scrollEnabled = false;
    }
    if (touchOffsetX < 0.0f && right + touchOffsetX <= rightLimit)
    {
        realOffsetX = rightLimit - right;
        scrollToRightEvent();
        scrollEnabled = false;
    }
    if (touchOffsetY > 0.0f && bottom + touchOffsetY >= bottomLimit)
    {
        realOffsetY = bottomLimit - bottom;
        scrollToBottomEvent();
        scrollEnabled = false;
    }
    if (touchOffsetY < 0.0f && top + touchOffsetY <= topLimit)
    {
        realOffsetY = topLimit - top;
        scrollToTopEvent();
        scrollEnabled = false;
    }
    moveChildren(realOffsetX, realOffsetY);
    return scrollEnabled;
}

// ---- Animated scrolling ----

void ScrollView::startAutoScrollChildrenWithDestination(const Vec2& destination, float time, bool attenuated)
{
    if (_innerContainer == nullptr)
        return;
    _needCheckAutoScrollDestination = false;
    _autoScrollDestination = destination;
    const Vec2 distance = destination - _innerContainer->getPosition();
    const Vec2 direction = distance.getNormalized();
    const float length = distance.length();
    float acceleration = -1000.0f;
    float originalSpeed = 0.0f;
    if (attenuated)
    {
        // Speed falls evenly to zero at the given time, and the area under it is the distance. For
        // 300 units in 0.5 seconds the speed starts at 1200 and the acceleration is -2400: 1200 *
        // 0.5 - 2400 * 0.25 / 2 = 300.
        acceleration = -(2.0f * length) / (time * time);
        originalSpeed = 2.0f * length / time;
    }
    else
    {
        // Constant speed has no natural end, so each step must be compared with the destination.
        _needCheckAutoScrollDestination = true;
        originalSpeed = length / time;
    }
    // A tiny positive time gets past the caller's test for zero, yet its square can underflow to
    // 0, which makes the acceleration infinite, or NaN when the length is 0 too.
    if (!std::isfinite(originalSpeed) || !std::isfinite(acceleration))
    {
        // A time too short for a finite speed: the scroll is over at once.
        stopAutoScrollChildren();
        jumpToDestination(destination);
        return;
    }
    // State is written only from here on, with _autoScroll last, after the values are known to be
    // finite.
    _autoScrollAddUpTime = 0.0f;
    _autoScrollDir = direction;
    _isAutoScrollSpeedAttenuated = attenuated;
    _autoScrollOriginalSpeed = originalSpeed;
    _autoScrollAcceleration = acceleration;
    _autoScroll = true;
}

// Sorts the requests of the scrollTo methods: a time or destination that is not finite is dropped
// and leaves a running scroll as it is, a time of 0 or less jumps, and a positive time animates.
void ScrollView::scrollOrJump(const Vec2& destination, float time, bool attenuated)
{
    if (std::isnan(time) || std::isinf(time) || !isFiniteVector(destination))
    {
        log("ScrollView: a scroll whose time or destination is not a finite number is ignored");
        return;
    }
    if (time <= 0.0f)
    {
        // Like any new start, the jump ends a scroll under way.
        stopAutoScrollChildren();
        jumpToDestination(destination);
        return;
    }
    startAutoScrollChildrenWithDestination(destination, time, attenuated);
}

void ScrollView::stopAutoScrollChildren()
{
    _autoScroll = false;
    _autoScrollOriginalSpeed = 0.0f;
    _autoScrollAddUpTime = 0.0f;
}

// Advances the scroll by one frame in one of three ways: slowing down, constant speed towards a
// destination, or constant speed until a limit stops it.
void ScrollView::autoScrollChildren(float dt)
{
    const float lastTime = _autoScrollAddUpTime;
    _autoScrollAddUpTime += dt;
    bool stop = false;
    if (_isAutoScrollSpeedAttenuated)
    {
        const float nowSpeed = _autoScrollOriginalSpeed + _autoScrollAcceleration * _autoScrollAddUpTime;
        if (nowSpeed <= 0.0f)
        {
            stop = true;
        }
        else
        {
            // The speed at the middle of the step is its mean under constant acceleration, so the
            // distance does not depend on the frame rate. From 1200 with -2400, a step from 0.1 to
            // 0.2 seconds uses the speed at 0.15, which is 840, and moves 84 units.
            const float offset =
                (_autoScrollOriginalSpeed + _autoScrollAcceleration * (2.0f * lastTime + dt) * 0.5f) * dt;
            stop = !scrollChildren(offset * _autoScrollDir.x, offset * _autoScrollDir.y);
        }
    }
    else if (_needCheckAutoScrollDestination)
    {
        float offsetX = _autoScrollDir.x * dt * _autoScrollOriginalSpeed;
        float offsetY = _autoScrollDir.y * dt * _autoScrollOriginalSpeed;
        // May shorten both offsets, so it has to run before scrollChildren applies them.
        const bool notDone = checkCustomScrollDestination(&offsetX, &offsetY);
        const bool scrollEnabled = scrollChildren(offsetX, offsetY);
        stop = !notDone || !scrollEnabled;
    }
    else
    {
        stop = !scrollChildren(_autoScrollDir.x * dt * _autoScrollOriginalSpeed,
                               _autoScrollDir.y * dt * _autoScrollOriginalSpeed);
    }
    // A handler called during the step may have stopped the scroll already; the bounce check is
    // then left out.
    if (stop && _autoScroll)
    {
        stopAutoScrollChildren();
        checkNeedBounce();
    }
}

// Takes the offsets of the coming step and cuts them where the step would reach or pass the
// destination. Returns false when it cut one, which makes this the last step.
bool ScrollView::checkCustomScrollDestination(float* touchOffsetX, float* touchOffsetY)
{
    const Vec2& destination = _autoScrollDestination;
    bool scrollEnabled = true;
    switch (_direction)
    {
    case Direction::VERTICAL:
        // The direction of travel decides which side counts as arrived. Moving up from a bottom
        // edge of -100 to a destination of -80, a step of 30 would reach -70 and is cut to 20.
        if (_autoScrollDir.y > 0.0f ? containerBottom() + *touchOffsetY >= destination.y
                                    : containerBottom() + *touchOffsetY <= destination.y)
        {
            *touchOffsetY = destination.y - containerBottom();
            scrollEnabled = false;
        }
        break;
    case Direction::HORIZONTAL:
        if (_autoScrollDir.x > 0.0f ? containerLeft() + *touchOffsetX >= destination.x
                                    : containerLeft() + *touchOffsetX <= destination.x)
        {
            *touchOffsetX = destination.x - containerLeft();
            scrollEnabled = false;
        }
        break;
    case Direction::BOTH:
        if (*touchOffsetX > 0.0f && containerLeft() + *touchOffsetX >= destination.x)
        {
            *touchOffsetX = destination.x - containerLeft();
            scrollEnabled = false;
        }
        else if (*touchOffsetX < 0.0f && containerRight() + *touchOffsetX <= destination.x)
        {
            *touchOffsetX = destination.x - containerRight();
            scrollEnabled = false;
        }
        if (*touchOffsetY > 0.0f && containerBottom() + *touchOffsetY >= destination.y)
        {
            *touchOffsetY = destination.y - containerBottom();
            scrollEnabled = false;
        }
        else if (*touchOffsetY < 0.0f && containerTop() + *touchOffsetY <= destination.y)
        {
            *touchOffsetY = destination.y - containerTop();
            scrollEnabled = false;
        }
        break;
    default: break;
    }
    return scrollEnabled;
}

// ---- Jumps ----

void ScrollView::jumpToDestination(const Vec2& destination)
{
    if (_innerContainer == nullptr)
        return;
    if (!isFiniteVector(destination))
    {
        log("ScrollView: a jump whose destination is not a finite number is ignored");
        return;
    }
    // The lowest positions allowed, where the container's far edges meet the view's: a view 200
    // high with a container of 500 gives -300, so a target of -400 is raised to -300.
    const float minX = _contentSize.width - _innerContainer->getContentSize().width;
    const float minY = _contentSize.height - _innerContainer->getContentSize().height;
    Vec2 target = destination;
    // Only the axes the view scrolls on are clamped; the other coordinate is taken as given.
    const bool vertical = _direction == Direction::VERTICAL || _direction == Direction::BOTH;
    const bool horizontal = _direction == Direction::HORIZONTAL || _direction == Direction::BOTH;
    if (vertical && target.y <= 0.0f)
        target.y = std::max(target.y, minY);
    if (horizontal && target.x <= 0.0f)
        target.x = std::max(target.x, minX);
    _innerContainer->setPosition(target);
}

// ---- Scroll-to and jump-to destinations ----

namespace
{

// Sizes and container position read once at the start of a request, so that its destination is
// worked out from one consistent set.
struct ScrollGeometry
{
    float width;
    float height;
    float innerWidth;
    float innerHeight;
    Vec2 position;
};

// The container must not be null; the macro below tests that before it calls this.
ScrollGeometry geometryOf(const Size& view, const Layout* container)
{
    return {view.width, view.height, container->getContentSize().width, container->getContentSize().height,
            container->getPosition()};
}

// Counts from the top: 0 percent gives the top position, 100 gives y 0. With a view of 200 and a
// container of 500 the range is -300, and 25 percent gives -300 + 75 = -225.
float percentVerticalY(const ScrollGeometry& g, float percent)
{
    const float range = g.height - g.innerHeight;
    return range - percent * range / 100.0f;
}

// Counts from the left: 0 percent gives x 0, 100 the right end. With a view of 300 and a container
// of 800, 25 percent gives -125.
float percentHorizontalX(const ScrollGeometry& g, float percent)
{
    return -(percent * (g.innerWidth - g.width) / 100.0f);
}

} // namespace

// Declares g in the calling method and returns from that method when there is no container, so it
// fits only void methods, once each, as a statement of its own and not as the body of an if. The
// caller adds the last semicolon.
#define TESMO_SCROLLVIEW_GEOMETRY_OR_RETURN                                                                  \
    if (_innerContainer == nullptr)                                                                         \
        return;                                                                                             \
    const ScrollGeometry g = geometryOf(_contentSize, _innerContainer)

// The one-axis requests pass the container's present coordinate for the other axis, so that it
// stays where it is.
void ScrollView::scrollToBottom(float time, bool attenuated)
{
    TESMO_SCROLLVIEW_GEOMETRY_OR_RETURN;
    scrollOrJump(Vec2(g.position.x, 0.0f), time, attenuated);
}

void ScrollView::scrollToTop(float time, bool attenuated)
{
    TESMO_SCROLLVIEW_GEOMETRY_OR_RETURN;
    scrollOrJump(Vec2(g.position.x, g.height - g.innerHeight), time, attenuated);
}

void ScrollView::scrollToLeft(float time, bool attenuated)
{
    TESMO_SCROLLVIEW_GEOMETRY_OR_RETURN;
    scrollOrJump(Vec2(0.0f, g.position.y), time, attenuated);
}

void ScrollView::scrollToRight(float time, bool attenuated)
{
    TESMO_SCROLLVIEW_GEOMETRY_OR_RETURN;
    scrollOrJump(Vec2(g.width - g.innerWidth, g.position.y), time, attenuated);
}

// Corner requests set both coordinates, so they do nothing unless hasBothDirections() allows it.
void ScrollView::scrollToTopLeft(float time, bool attenuated)
{
    if (!hasBothDirections())
        return;
    TESMO_SCROLLVIEW_GEOMETRY_OR_RETURN;
    scrollOrJump(Vec2(0.0f, g.height - g.innerHeight), time, attenuated);
}

void ScrollView::scrollToTopRight(float time, bool attenuated)
{
    if (!hasBothDirections())
        return;
    TESMO_SCROLLVIEW_GEOMETRY_OR_RETURN;
    scrollOrJump(Vec2(g.width - g.innerWidth, g.height - g.innerHeight), time, attenuated);
}

void ScrollView::scrollToBottomLeft(float time, bool attenuated)
{
    if (!hasBothDirections())
        return;
    // The corner is the origin whatever the sizes, so no geometry is read and the pointer is
    // tested directly.
    if (_innerContainer != nullptr)
        scrollOrJump(Vec2::ZERO, time, attenuated);
}

void ScrollView::scrollToBottomRight(float time, bool attenuated)
{
    if (!hasBothDirections())
        return;
    TESMO_SCROLLVIEW_GEOMETRY_OR_RETURN;
    scrollOrJump(Vec2(g.width - g.innerWidth, 0.0f), time, attenuated);
}

void ScrollView::scrollToPercentVertical(float percent, float time, bool attenuated)
{
    TESMO_SCROLLVIEW_GEOMETRY_OR_RETURN;
    scrollOrJump(Vec2(g.position.x, percentVerticalY(g, percent)), time, attenuated);
}

void ScrollView::scrollToPercentHorizontal(float percent, float time, bool attenuated)
{
    TESMO_SCROLLVIEW_GEOMETRY_OR_RETURN;
    scrollOrJump(Vec2(percentHorizontalX(g, percent), g.position.y), time, attenuated);
}

void ScrollView::scrollToPercentBothDirection(const Vec2& percent, float time, bool attenuated)
{
    if (!hasBothDirections())
        return;
    TESMO_SCROLLVIEW_GEOMETRY_OR_RETURN;
    scrollOrJump(Vec2(percentHorizontalX(g, percent.x), percentVerticalY(g, percent.y)), time, attenuated);
}

// The jumps aim at the same positions as the scrolls of like name but go straight to
// jumpToDestination, which does not stop a scroll under way.
void ScrollView::jumpToBottom()
{
    TESMO_SCROLLVIEW_GEOMETRY_OR_RETURN;
    jumpToDestination(Vec2(g.position.x, 0.0f));
}

void ScrollView::jumpToTop()
{
    TESMO_SCROLLVIEW_GEOMETRY_OR_RETURN;
    jumpToDestination(Vec2(g.position.x, g.height - g.innerHeight));
}

void ScrollView::jumpToLeft()
{
    TESMO_SCROLLVIEW_GEOMETRY_OR_RETURN;
    jumpToDestination(Vec2(0.0f, g.position.y));
}

void ScrollView::jumpToRight()
{
    TESMO_SCROLLVIEW_GEOMETRY_OR_RETURN;
    jumpToDestination(Vec2(g.width - g.innerWidth, g.position.y));
}

void ScrollView::jumpToTopLeft()
{
    if (!hasBothDirections())
        return;
    TESMO_SCROLLVIEW_GEOMETRY_OR_RETURN;
    jumpToDestination(Vec2(0.0f, g.height - g.innerHeight));
}

void ScrollView::jumpToTopRight()
{
    if (!hasBothDirections())
        return;
    TESMO_SCROLLVIEW_GEOMETRY_OR_RETURN;
    jumpToDestination(Vec2(g.width - g.innerWidth, g.height - g.innerHeight));
}

void ScrollView::jumpToBottomLeft()
{
    if (!hasBothDirections())
        return;
    // Needs no null test of its own, since jumpToDestination makes one.
    jumpToDestination(Vec2::ZERO);
}

void ScrollView::jumpToBottomRight()
{
    if (!hasBothDirections())
        return;
    TESMO_SCROLLVIEW_GEOMETRY_OR_RETURN;
    jumpToDestination(Vec2(g.width - g.innerWidth, 0.0f));
}

void ScrollView::jumpToPercentVertical(float percent)
{
    TESMO_SCROLLVIEW_GEOMETRY_OR_RETURN;
    jumpToDestination(Vec2(g.position.x, percentVerticalY(g, percent)));
}

void ScrollView::jumpToPercentHorizontal(float percent)
{
    TESMO_SCROLLVIEW_GEOMETRY_OR_RETURN;
    jumpToDestination(Vec2(percentHorizontalX(g, percent), g.position.y));
}

void ScrollView::jumpToPercentBothDirection(const Vec2& percent)
{
    if (!hasBothDirections())
        return;
    TESMO_SCROLLVIEW_GEOMETRY_OR_RETURN;
    jumpToDestination(Vec2(percentHorizontalX(g, percent.x), percentVerticalY(g, percent.y)));
}

#undef TESMO_SCROLLVIEW_GEOMETRY_OR_RETURN

// ---- Inertia and bounce ----

void ScrollView::endRecordSlidAction()
{
    // Read and cleared first, so that the flag is reset by the early return below as well.
    const bool sawMove = _sawMoveSincePress;
    _sawMoveSincePress = false;
    // checkNeedBounce comes first because it acts as well as tests: a container past its edge must
    // start back on release even when inertia is off or the press was short. A bounce then takes
    // the place of inertia.
    if (checkNeedBounce() || !_inertiaScrollEnabled || _slidTime <= kMinimumSlidTime || !sawMove)
        return;
    float distance = 0.0f;
    Vec2 direction;
    const Vec2 travel = _touchEndPosition - _touchBeganPosition;
    switch (_direction)
    {
    case Direction::VERTICAL:
        // The sign goes into the direction and the speed below uses the absolute value, so the
        // speed is never negative.
        distance = travel.y;
        direction = distance < 0.0f ? SCROLLDIR_DOWN : SCROLLDIR_UP;
        break;
    case Direction::HORIZONTAL:
        distance = travel.x;
        direction = distance < 0.0f ? SCROLLDIR_LEFT : SCROLLDIR_RIGHT;
        break;
    case Direction::BOTH:
        distance = travel.length();
        direction = travel.getNormalized();
        break;
    default: break;
    }
    // Mean speed over the whole press, capped: 300 units in 0.5 seconds give 600, while 150 units
    // in 0.1 seconds give 1500 and are cut to 1000.
    const double speed =
        std::min(static_cast<double>(std::fabs(distance)) / static_cast<double>(_slidTime), kMaximumInertiaSpeed);
    _autoScrollDir = direction;
    _isAutoScrollSpeedAttenuated = true;
    _needCheckAutoScrollDestination = false;
    _autoScrollAddUpTime = 0.0f;
    _autoScrollOriginalSpeed = static_cast<float>(speed);
    // The slowdown is the same for any flick: a start at 600 lasts 0.6 seconds and covers about
    // 180 units.
    _autoScrollAcceleration = -1000.0f;
    _autoScroll = true;
    _slidTime = 0.0f;
}

// Records which container edges lie inside the view and sends the scroll-to event for each. An
// edge exactly on its boundary needs no bounce.
void ScrollView::checkBounceBoundary()
{
    _bottomBounceNeeded = containerBottom() > _bottomBoundary;
    if (_bottomBounceNeeded)
        scrollToBottomEvent();
    _topBounceNeeded = containerTop() < _topBoundary;
    if (_topBounceNeeded)
        scrollToTopEvent();
    _rightBounceNeeded = containerRight() < _rightBoundary;
    if (_rightBounceNeeded)
        scrollToRightEvent();
    _leftBounceNeeded = containerLeft() > _leftBoundary;
    if (_leftBounceNeeded)
        scrollToLeftEvent();
}

bool ScrollView::checkNeedBounce()
{
    if (!_bounceEnabled || _innerContainer == nullptr)
        return false;
    checkBounceBoundary();
    const float width = _contentSize.width;
    const float height = _contentSize.height;
    Vec2 scrollVector;
    // Corners are tested before single edges, as they need a slanted path; a single edge matched
    // first would leave the other axis out of place. Each vector runs from the container's edge to
    // the view's.
    if (_topBounceNeeded && _leftBounceNeeded)
        scrollVector = Vec2(0.0f, height) - Vec2(containerLeft(), containerTop());
    else if (_topBounceNeeded && _rightBounceNeeded)
        scrollVector = Vec2(width, height) - Vec2(containerRight(), containerTop());
    else if (_bottomBounceNeeded && _leftBounceNeeded)
        scrollVector = Vec2::ZERO - Vec2(containerLeft(), containerBottom());
    else if (_bottomBounceNeeded && _rightBounceNeeded)
        scrollVector = Vec2(width, 0.0f) - Vec2(containerRight(), containerBottom());
    else if (_topBounceNeeded)
        scrollVector = Vec2(0.0f, height) - Vec2(0.0f, containerTop());
    else if (_bottomBounceNeeded)
        scrollVector = Vec2::ZERO - Vec2(0.0f, containerBottom());
    else if (_leftBounceNeeded)
        scrollVector = Vec2::ZERO - Vec2(containerLeft(), 0.0f);
    else if (_rightBounceNeeded)
        scrollVector = Vec2(width, 0.0f) - Vec2(containerRight(), 0.0f);
    else
        return false;
    // Direction and speed stay fixed for the whole bounce. In a view 200 high with the container's
    // top at 140, the vector is (0, 60) and the speed 60 / 0.2 = 300.
    _bounceDir = scrollVector.getNormalized();
    _bounceOriginalSpeed = scrollVector.length() / kBounceBackTime;
    _bouncing = true;
    return true;
}

void ScrollView::stopBounceChildren()
{
    _bouncing = false;
    _bounceOriginalSpeed = 0.0f;
    _leftBounceNeeded = false;
    _rightBounceNeeded = false;
    _topBounceNeeded = false;
    _bottomBounceNeeded = false;
}

void ScrollView::bounceChildren(float dt)
{
    // Without a speed no step could ever reach an edge, so the bounce is ended here.
    if (_bounceOriginalSpeed <= 0.0f)
    {
        stopBounceChildren();
        return;
    }
    if (!bounceScrollChildren(_bounceDir.x * dt * _bounceOriginalSpeed, _bounceDir.y * dt * _bounceOriginalSpeed))
        stopBounceChildren();
}

bool ScrollView::bounceScrollChildren(float touchOffsetX, float touchOffsetY)
{
    if (_innerContainer == nullptr)
        return false;
    const float width = _contentSize.width;
    const float height = _contentSize.height;
    float offsetX = touchOffsetX;
    float offsetY = touchOffsetY;
    bool scrollEnabled = true;
    // A step of zero, as from a frame time of 0, has not arrived anywhere; the bounce goes on.
    if (offsetX == 0.0f && offsetY == 0.0f)
        return true;
    // Moving right means closing a gap at the right edge, so that edge is the one compared. With
    // the edge at 280 in a view 300 wide, a step of 50 is cut to 20 and the bounce ends.
    if (offsetX > 0.0f && containerRight() + offsetX >= width)
    {
        offsetX = width - containerRight();
        bounceRightEvent();
        scrollEnabled = false;
    }
    if (offsetX < 0.0f && containerLeft() + offsetX <= 0.0f)
    {
        offsetX = -containerLeft();
        bounceLeftEvent();
        scrollEnabled = false;
    }
    if (offsetY > 0.0f && containerTop() + offsetY >= height)
    {
        offsetY = height - containerTop();
        bounceTopEvent();
        scrollEnabled = false;
    }
    if (offsetY < 0.0f && containerBottom() + offsetY <= 0.0f)
    {
        offsetY = -containerBottom();
        bounceBottomEvent();
        scrollEnabled = false;
    }
    moveChildren(offsetX, offsetY);
    return scrollEnabled;
}

// ---- Touches ----

bool ScrollView::onTouchBegan(Touch* touch, Event* event)
{
    const bool pass = Layout::onTouchBegan(touch, event);
    // _hitted is read after the base class has handled the touch; a press that did not hit the
    // view leaves any motion running.
    if (_hitted)
        handlePressLogic(touch);
    return pass;
}

void ScrollView::onTouchMoved(Touch* touch, Event* event)
{
    Layout::onTouchMoved(touch, event);
    handleMoveLogic(touch);
}

void ScrollView::onTouchEnded(Touch* touch, Event* event)
{
    Layout::onTouchEnded(touch, event);
    handleReleaseLogic(touch);
}

void ScrollView::onTouchCancelled(Touch* touch, Event* event)
{
    Layout::onTouchCancelled(touch, event);
    handleReleaseLogic(touch);
}

void ScrollView::handlePressLogic(Touch* /*touch*/)
{
    // A new press takes over from any motion, so that the container does not slide on under the
    // finger; the time and move flag start afresh for this press.
    if (_autoScroll)
        stopAutoScrollChildren();
    if (_bouncing)
        stopBounceChildren();
    _slidTime = 0.0f;
    _bePressed = true;
    _sawMoveSincePress = false;
}

void ScrollView::handleMoveLogic(Touch* touch)
{
    // Only the movement since the last touch event is applied, so a drag adds up from many small
    // steps.
    const Vec2 delta = touch->getLocation() - touch->getPreviousLocation();
    switch (_direction)
    {
    case Direction::VERTICAL:
        _sawMoveSincePress = true;
        scrollChildren(0.0f, delta.y);
        break;
    case Direction::HORIZONTAL:
        _sawMoveSincePress = true;
        scrollChildren(delta.x, 0.0f);
        break;
    case Direction::BOTH:
        _sawMoveSincePress = true;
        scrollChildren(delta.x, delta.y);
        break;
    default: break;
    }
}

void ScrollView::handleReleaseLogic(Touch* /*touch*/)
{
    // A cancelled touch ends here like a lifted one, so a container dragged past its edge still
    // bounces back.
    endRecordSlidAction();
    _bePressed = false;
}

// Lets a drag that starts on a child widget scroll the view. The view's own touch handlers did not
// see this touch, so the positions they would supply are recorded here before the shared press,
// move and release logic runs.
void ScrollView::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch)
{
    KeepAlive keepAlive(this);
    const Vec2 location = touch->getLocation();
    switch (event)
    {
    case TouchEventType::BEGAN:
        _touchBeganPosition = location;
        handlePressLogic(touch);
        break;
    case TouchEventType::MOVED:
        // Small movements stay with the child, which can still count as tapped. Beyond the offset
        // from where the child was pressed, the child loses its highlight and the view starts to
        // scroll.
        if (sender != nullptr && (location - sender->getTouchBeganPosition()).length() > _childFocusCancelOffset)
        {
            sender->setHighlighted(false);
            _touchMovePosition = location;
            handleMoveLogic(touch);
        }
        break;
    case TouchEventType::ENDED:
    case TouchEventType::CANCELED:
        // Must be set before the release logic, which measures the travel from it.
        _touchEndPosition = location;
        handleReleaseLogic(touch);
        break;
    }
}

// ---- Children ----

void ScrollView::addChild(Node* child)
{
    if (child == nullptr)
        return;
    // Order and tag are read from the child, which is why null is turned away first.
    addChild(child, child->getLocalZOrder(), child->getTag());
}

void ScrollView::addChild(Node* child, int localZOrder)
{
    if (child == nullptr)
        return;
    addChild(child, localZOrder, child->getTag());
}

void ScrollView::addChild(Node* child, int localZOrder, int tag)
{
    // The other overloads that take no name end up here, so this is where a missing container is
    // reported for them.
    if (_innerContainer == nullptr)
    {
        log("ScrollView: no inner container to take the child");
        return;
    }
    _innerContainer->addChild(child, localZOrder, tag);
}

void ScrollView::addChild(Node* child, int localZOrder, const std::string& name)
{
    if (_innerContainer == nullptr)
    {
        log("ScrollView: no inner container to take the child");
        return;
    }
    _innerContainer->addChild(child, localZOrder, name);
}

Node* ScrollView::getChildByTag(int tag) const
{
    return _innerContainer != nullptr ? _innerContainer->getChildByTag(tag) : nullptr;
}

Node* ScrollView::getChildByName(const std::string& name) const
{
    return _innerContainer != nullptr ? _innerContainer->getChildByName(name) : nullptr;
}

Vector<Node*>& ScrollView::getChildren()
{
    // Callers see the container's children as the view's own; the container itself is not among
    // them.
    return _innerContainer != nullptr ? _innerContainer->getChildren() : _children;
}

const Vector<Node*>& ScrollView::getChildren() const
{
    // In a const method the pointer still leads to a non-const Layout; the cast selects the const
    // overload.
    return _innerContainer != nullptr ? static_cast<const Layout*>(_innerContainer)->getChildren() : _children;
}

ssize_t ScrollView::getChildrenCount() const
{
    return _innerContainer != nullptr ? _innerContainer->getChildrenCount() : 0;
}

void ScrollView::removeChild(Node* child, bool cleanup)
{
    if (_innerContainer != nullptr)
        _innerContainer->removeChild(child, cleanup);
}

void ScrollView::removeAllChildren()
{
    removeAllChildrenWithCleanup(true);
}

void ScrollView::removeAllChildrenWithCleanup(bool cleanup)
{
    if (_innerContainer != nullptr)
        _innerContainer->removeAllChildrenWithCleanup(cleanup);
}

// ---- Layout ----

void ScrollView::setLayoutType(Type type)
{
    // The children live in the container, so the arrangement is set there and the view's own type
    // stays untouched.
    if (_innerContainer != nullptr)
        _innerContainer->setLayoutType(type);
}

Layout::Type ScrollView::getLayoutType() const
{
    return _innerContainer != nullptr ? _innerContainer->getLayoutType() : Type::ABSOLUTE;
}

void ScrollView::doLayout()
{
    // The view arranges nothing itself; clearing the flag marks the request as done.
    _doLayoutDirty = false;
}

Widget* ScrollView::findNextFocusedWidget(FocusDirection direction, Widget* current)
{
    const Type type = getLayoutType();
    // A container that lines its children up can pick the next one itself. For other types the
    // search falls back to the plain widget rules below.
    if (_innerContainer != nullptr && (type == Type::VERTICAL || type == Type::HORIZONTAL))
        return _innerContainer->findNextFocusedWidget(direction, current);
    // Asked again from within its own widget search: the view has no layout to pass the
    // focus on to, so it stays where it is.
    if (_searchingAsWidget)
        return current;
    // Set around the call only, so that a nested search ends at the test above instead of
    // recursing without end.
    _searchingAsWidget = true;
    Widget* next = Widget::findNextFocusedWidget(direction, current);
    _searchingAsWidget = false;
    return next;
}

// ---- Cloning ----

Widget* ScrollView::createCloneInstance()
{
    return ScrollView::create();
}

void ScrollView::copyClonedWidgetChildren(Widget* model)
{
    Layout::copyClonedWidgetChildren(model);
}

void ScrollView::copySpecialProperties(Widget* widget)
{
    auto* model = dynamic_cast<ScrollView*>(widget);
    // A model of another class has none of these properties, so nothing is copied.
    if (model == nullptr)
        return;
    Layout::copySpecialProperties(widget);
    // The layout copy read the view's own type; the children's arrangement is the container's.
    setLayoutType(model->getLayoutType());
    setInnerContainerSize(model->getInnerContainerSize());
    setDirection(model->_direction);
    setBounceEnabled(model->_bounceEnabled);
    setInertiaScrollEnabled(model->_inertiaScrollEnabled);
    // The clone shares the model's handler, which can tell the two apart by the view passed as its
    // first argument.
    _eventCallback = model->_eventCallback;
}

// ---- Events ----

void ScrollView::sendScrollEvent(EventType type)
{
    if (!_eventCallback)
        return;
    // A copy: the handler may replace the callback while it runs.
    sendWidgetEvent([this, type, callback = _eventCallback] { callback(this, type); });
}

void ScrollView::scrollToTopEvent()
{
    sendScrollEvent(EventType::SCROLL_TO_TOP);
}

void ScrollView::scrollToBottomEvent()
{
    sendScrollEvent(EventType::SCROLL_TO_BOTTOM);
}

void ScrollView::scrollToLeftEvent()
{
    sendScrollEvent(EventType::SCROLL_TO_LEFT);
}

void ScrollView::scrollToRightEvent()
{
    sendScrollEvent(EventType::SCROLL_TO_RIGHT);
}

void ScrollView::scrollingEvent()
{
    sendScrollEvent(EventType::SCROLLING);
}

void ScrollView::bounceTopEvent()
{
    sendScrollEvent(EventType::BOUNCE_TOP);
}

void ScrollView::bounceBottomEvent()
{
    sendScrollEvent(EventType::BOUNCE_BOTTOM);
}

void ScrollView::bounceLeftEvent()
{
    sendScrollEvent(EventType::BOUNCE_LEFT);
}

void ScrollView::bounceRightEvent()
{
    sendScrollEvent(EventType::BOUNCE_RIGHT);
}

bool ScrollView::isOwnPart(const Node* child) const
{
    // Counts the inner container as a part of the view, next to those Layout already claims.
    return child == _innerContainer || Layout::isOwnPart(child);
}

} // namespace tesmo::ui
