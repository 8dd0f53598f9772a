/*
 * Shows a movable, scalable container through a window of fixed size. The container's position is
 * the content offset and its scale is the zoom, so dragging, flinging, animation and pinching all
 * come down to changing that one node. One finger drags; two fingers pinch; lifting a finger that
 * has dragged starts a timer that slows the content down and finally brings it back within its
 * limits. The touch handlers and that timer share _touches, _dragging, _touchMoved and
 * _scrollDistance. Drawing is bracketed by two render commands that set and undo the clip.
 * initWithViewSize must succeed before the view can scroll, as it supplies the container.
 */
#include "extensions/ScrollView.h"

#include "actions/ActionTween.h"
#include "actions/CallFuncN.h"
#include "actions/MoveTo.h"
#include "actions/Sequence.h"
#include "actions/StrongHolds.h"
#include "core/Director.h"
#include "core/FiniteSetting.h"
#include "core/Log.h"
#include "core/KeepAlive.h"
#include "core/ReentryGuard.h"
#include "platform/Device.h"
#include "platform/GLViewProtocol.h"
#include "platform/ios/GLView.h"
#include "renderer/GLCallTable.h"
#include "renderer/Renderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tesmo::extension
{
namespace
{

// The share of the view's size by which a fling may pass the limits when bouncing is on: 40 points
// for a view 200 wide.
constexpr float kBounceFraction = 0.2f;
// Content already outside its limits follows the finger at this rate: a move of 10 points shifts
// it by 3.5.
constexpr float kRubberBand = 0.35f;
// Applied once per timer call, not per second. A fling that starts at 20 points a step needs 59
// steps to fall to the stop speed of 1.
constexpr float kDecelerationRate = 0.95f;
constexpr float kStopSpeed = 1.0f;
constexpr float kAnimationDuration = 0.15f;
// Seven dots at 160 dots per inch, which is 0.04375 inch.
constexpr float kMoveThresholdInches = 7.0f / 160.0f;
constexpr int kAnimatedScrollTag = 0x5C011;
constexpr const char* kContainerHoldingRefused = "ScrollView: a container that holds the view is refused";

// The container is held beside the children: a script may take it off the view, and then one
// holding the view (as its user object, say) would keep both alive for good.
void appendContainerHeld(const Ref* holder, std::vector<const Ref*>& held)
{
    if (const auto* view = dynamic_cast<const ScrollView*>(holder))
        held.push_back(view->getContainer());
}

// Registered during static initialisation through the initialiser; the constant itself is not read
// here.
[[maybe_unused]] const bool kContainerHeldNamed = StrongHolds::addHolderKind(&appendContainerHeld);

Vec2 toVec2(const Size& size)
{
    return {size.width, size.height};
}

// With low -300 and high 0, a value of 50 becomes 0 and -350 becomes -300. A 120-wide container in
// a 200-wide view has low 80 and high 0, and every value becomes 80.
float clampAxis(float value, float low, float high)
{
    // A container smaller than the view has low above high: it then rests at low.
    return std::max(low, std::min(high, value));
}

bool isFinite(Vec2 value)
{
    return std::isfinite(value.x) && std::isfinite(value.y);
}

bool isFinite(const Size& size)
{
    return std::isfinite(size.width) && std::isfinite(size.height);
}

GLViewProtocol* currentGLView()
{
    Director* director = Director::getInstance();
    return director != nullptr ? director->getOpenGLView() : nullptr;
}

} // namespace

ScrollView::ScrollView() = default;

ScrollView::~ScrollView()
{
    if (_container != nullptr)
    {
        // The animated scroll's last step calls back into this view.
        _container->stopActionByTag(kAnimatedScrollTag);
        // The container may live on if something else holds it; only the hold taken in
        // adoptContainer ends here.
        StrongHolds::noteHeldOutsideChildren(_container, nullptr);
        _container->release();
    }
}

ScrollView* ScrollView::create(Size size, Node* container)
{
    auto* view = new ScrollView();
    if (!view->initWithViewSize(size, container))
    {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

ScrollView* ScrollView::create()
{
    auto* view = new ScrollView();
    if (!view->init())
    {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

bool ScrollView::init()
{
    return initWithViewSize(Size(200.0f, 200.0f), nullptr);
}

// The refusals come before the container is adopted and before _viewInitialised is set, so a call
// that failed can be repeated with better arguments.
bool ScrollView::initWithViewSize(Size size, Node* container)
{
    // A second run would leave the old container and its content drawn beside the new one.
    if (_viewInitialised)
    {
        log("ScrollView: the view is already initialised");
        return false;
    }
    if (!acceptedAsFinite(isFinite(size), "ScrollView", "a view size"))
        return false;
    if (!Layer::init())
        return false;
    if (container != nullptr && container->getParent() != nullptr)
    {
        log("ScrollView: the container already has a parent");
        return false;
    }
    // A script may make a view with "new" and link it before initialising it.
    if (container != nullptr && StrongHolds::holds(container, this))
    {
        log("%s", kContainerHoldingRefused);
        return false;
    }
    if (container == nullptr)
    {
        container = Layer::create();
        if (container == nullptr)
            return false;
    }
    container->ignoreAnchorPointForPosition(false);
    container->setAnchorPoint(Vec2::ZERO);
    setViewSize(size);

    _touchMode = Touch::DispatchMode::ONE_BY_ONE;
    _swallowsTouches = false;
    setTouchEnabled(true);
    _touches.reserve(5);

    _delegate = nullptr;
    _bounceable = true;
    _clippingToBounds = true;
    _direction = Direction::BOTH;

    adoptContainer(container);
    _container->setPosition(Vec2::ZERO);
    _touchLength = 0.0f;
    // With both bounds at 1, setZoomScale brings every request back to 1 until the bounds are
    // changed.
    _minScale = 1.0f;
    _maxScale = 1.0f;
    _viewInitialised = true;
    return true;
}

// Links the container as a hold of its own, besides the one the child list has, so that the field
// stays valid if the container is taken off the view.
void ScrollView::adoptContainer(Node* container)
{
    // Callers have refused a container that holds the view.
    StrongHolds::linkOutsideChildren<Node>(this, _container, container, kContainerHoldingRefused);
    _container->ignoreAnchorPointForPosition(false);
    _container->setAnchorPoint(Vec2::ZERO);
    // The field has to be set before this call: addChild puts only the node that equals _container
    // on the view itself and sends other nodes into the container.
    addChild(_container);
}

// The checks all come before the first change, so a refused container leaves the view as it was.
// The position of an accepted one is not reset, unlike in initWithViewSize, and so becomes the
// content offset.
void ScrollView::setContainer(Node* container)
{
    if (container == nullptr || container == _container)
        return;
    // The view itself or the top of its tree would hold the view inside itself: sizing and
    // drawing would come round to it for ever.
    for (const Node* above = this; above != nullptr; above = above->getParent())
    {
        if (above == container)
        {
            log("ScrollView: the view or a node above it cannot be its container");
            return;
        }
    }
    if (container->getParent() != nullptr)
    {
        log("ScrollView: a container that has another parent is refused");
        return;
    }
    if (StrongHolds::holds(container, this))
    {
        log("%s", kContainerHoldingRefused);
        return;
    }
    // The removed children's exits may run scripts that drop the view.
    KeepAlive keep(this);
    // Held across the removal: the node may be owned by nothing else yet.
    container->retain();
    removeAllChildrenWithCleanup(true);
    adoptContainer(container);
    container->release();
    setViewSize(_viewSize);
}

void ScrollView::setViewSize(Size size)
{
    if (!acceptedAsFinite(isFinite(size), "ScrollView", "a view size"))
        return;
    _viewSize = size;
    // The base class is named explicitly because this class's own setContentSize sizes the
    // container, not the window.
    Node::setContentSize(size);
}

// Sizes the container and then works out the bounce limits again, since they depend on its extent.
// Before initialisation the call has no effect.
void ScrollView::setContentSize(const Size& size)
{
    if (_container == nullptr)
        return;
    if (!acceptedAsFinite(isFinite(size), "ScrollView", "a content size"))
        return;
    _container->setContentSize(size);
    updateInset();
}

// Anyone asking this node for its size gets that of the content. Calculations about the window
// therefore use _viewSize.
const Size& ScrollView::getContentSize() const
{
    return _container != nullptr ? _container->getContentSize() : Node::getContentSize();
}

void ScrollView::setTouchEnabled(bool enabled)
{
    Layer::setTouchEnabled(enabled);
    if (!enabled)
    {
        // A touch left in the list would count towards the limit in onTouchBegan, and a
        // _touchMoved left set would refuse every new touch.
        _dragging = false;
        _touchMoved = false;
        forgetTouches();
    }
}

void ScrollView::forgetTouches()
{
    _touches.clear();
}

bool ScrollView::isNodeVisible(Node* node) const
{
    if (node == nullptr || _container == nullptr)
        return false;
    const Vec2 offset = getContentOffset();
    const float scale = getZoomScale();
    if (scale == 0.0f)
        return false;
    // The window expressed in the container's coordinates: with offset (-100, 0), scale 2 and a
    // 200 x 200 view it is (50, 0, 100, 100). The node is expected to be a direct child of the
    // container, because its bounding box is given in its parent's space.
    const Rect visible(-offset.x / scale, -offset.y / scale, _viewSize.width / scale, _viewSize.height / scale);
    return visible.intersectsRect(node->getBoundingBox());
}

// Calls pause on the container and its direct children only; the view's own timers are not
// touched. The children are walked in a copy of the list.
void ScrollView::pause(Ref* /*sender*/)
{
    if (_container == nullptr)
        return;
    _container->pause();
    const Vector<Node*> children = _container->getChildren();
    for (Node* child : children)
        child->pause();
}

void ScrollView::resume(Ref* /*sender*/)
{
    if (_container == nullptr)
        return;
    const Vector<Node*> children = _container->getChildren();
    for (Node* child : children)
        child->resume();
    _container->resume();
}

// ---- Offset ----

Vec2 ScrollView::getContentOffset() const
{
    // Zero puts the container's lower left corner on that of the view. An x of -50 shows the
    // content from 50 points in.
    return _container != nullptr ? _container->getPosition() : Vec2::ZERO;
}

void ScrollView::setContentOffset(Vec2 offset, bool animated)
{
    if (!acceptedAsFinite(isFinite(offset), "ScrollView", "a content offset"))
        return;
    if (animated)
    {
        setContentOffsetInDuration(offset, kAnimationDuration);
        return;
    }
    if (_container == nullptr)
        return;
    // Without bouncing the offset is held within the limits on both axes. With it, any offset is
    // taken, and relocateContainer brings the content back after a fling.
    if (!_bounceable)
    {
        const Vec2 low = minContainerOffset();
        const Vec2 high = maxContainerOffset();
        offset.x = clampAxis(offset.x, low.x, high.x);
        offset.y = clampAxis(offset.y, low.y, high.y);
    }
    _container->setPosition(offset);
    notifyScrolled();
}

// MoveTo moves the container without passing through setContentOffset, so the delegate would hear
// nothing. A timer sends the notices while the move runs, and the callback at the end of the
// sequence stops that timer.
void ScrollView::setContentOffsetInDuration(Vec2 offset, float duration)
{
    if (_container == nullptr)
        return;
    if (!acceptedAsFinite(isFinite(offset) && std::isfinite(duration), "ScrollView",
                          "a content offset or duration"))
        return;
    auto* move = MoveTo::create(duration, offset);
    auto* stop = CallFuncN::create([this](Node* node) { stoppedAnimatedScroll(node); });
    auto* sequence = Sequence::createWithTwoActions(move, stop);
    if (sequence == nullptr)
        return;
    // The tag lets the destructor find and stop this sequence, whose callback holds a plain
    // pointer to the view.
    sequence->setTag(kAnimatedScrollTag);
    _container->runAction(sequence);
    schedule(scheduleSelector(&ScrollView::performedAnimatedScroll));
}

// A delegate's handler moving or zooming its own view keeps the offset or scale it set, but is
// not told of it again inside itself.
void ScrollView::notifyScrolled()
{
    if (_delegate == nullptr)
        return;
    ReentryGuard guard(this, "ScrollView notices", "ScrollView scroll notice");
    if (guard.entered())
        _delegate->scrollViewDidScroll(this);
}

void ScrollView::notifyZoomed()
{
    if (_delegate == nullptr)
        return;
    ReentryGuard guard(this, "ScrollView notices", "ScrollView zoom notice");
    if (guard.entered())
        _delegate->scrollViewDidZoom(this);
}

void ScrollView::performedAnimatedScroll(float /*dt*/)
{
    // A drag reports its own moves through setContentOffset, so the notices sent for the animation
    // end when one begins.
    if (_dragging)
    {
        unschedule(scheduleSelector(&ScrollView::performedAnimatedScroll));
        return;
    }
    notifyScrolled();
}

void ScrollView::stoppedAnimatedScroll(Node* /*node*/)
{
    unschedule(scheduleSelector(&ScrollView::performedAnimatedScroll));
    // One last notice, so that the delegate also learns of the final position.
    notifyScrolled();
}

// The offset at which the content's far edges meet those of the view. A 500-wide container in a
// 200-wide view gives -300 at scale 1 and -800 at scale 2; a 120-wide one gives 80.
Vec2 ScrollView::minContainerOffset() const
{
    if (_container == nullptr)
        return Vec2::ZERO;
    const Size& size = _container->getContentSize();
    return {_viewSize.width - size.width * _container->getScaleX(),
            _viewSize.height - size.height * _container->getScaleY()};
}

Vec2 ScrollView::maxContainerOffset() const
{
    return Vec2::ZERO;
}

// Widens the limits by the bounce margin. For a 200-wide view over 500-wide content, the range
// from -300 to 0 becomes -340 to 40.
void ScrollView::updateInset()
{
    if (_container == nullptr)
        return;
    const Vec2 margin = toVec2(_viewSize) * kBounceFraction;
    _maxInset = maxContainerOffset() + margin;
    _minInset = minContainerOffset() - margin;
}

// Moves the container to the nearest offset within the limits, looking only at axes the view may
// scroll along. When nothing changes, no move is made and no notice is sent.
void ScrollView::relocateContainer(bool animated)
{
    if (_container == nullptr)
        return;
    KeepAlive keep(this);
    const Vec2 old = _container->getPosition();
    const Vec2 low = minContainerOffset();
    const Vec2 high = maxContainerOffset();
    Vec2 placed = old;
    if (_direction != Direction::VERTICAL)
        placed.x = clampAxis(placed.x, low.x, high.x);
    if (_direction != Direction::HORIZONTAL)
        placed.y = clampAxis(placed.y, low.y, high.y);
    if (placed.x != old.x || placed.y != old.y)
        setContentOffset(placed, animated);
}

// Each timer call adds the last step to the position and then shortens that step. A new one-finger
// touch sets _dragging, which ends the fling at the next call.
void ScrollView::deaccelerateScrolling(float /*dt*/)
{
    if (_dragging || _container == nullptr)
    {
        unschedule(scheduleSelector(&ScrollView::deaccelerateScrolling));
        return;
    }
    // The delegate may remove the view; the timer goes on with it until this step ends.
    KeepAlive keep(this);
    _container->setPosition(_container->getPosition() + _scrollDistance);
    const Vec2 high = _bounceable ? _maxInset : maxContainerOffset();
    const Vec2 low = _bounceable ? _minInset : minContainerOffset();
    const Vec2 placed = _container->getPosition();
    _scrollDistance *= kDecelerationRate;
    // The position is already set; this call applies the limits of a view that does not bounce and
    // sends the notice. The test below uses the value from before the limits were applied, so it
    // still sees an overshoot.
    setContentOffset(placed, false);
    const bool slow = std::fabs(_scrollDistance.x) <= kStopSpeed && std::fabs(_scrollDistance.y) <= kStopSpeed;
    const bool atLimit = placed.y >= high.y || placed.y <= low.y || placed.x >= high.x || placed.x <= low.x;
    if (slow || atLimit)
    {
        unschedule(scheduleSelector(&ScrollView::deaccelerateScrolling));
        // A bouncing view may have run past its real limits by now, and the animated move brings
        // it back.
        relocateContainer(true);
    }
}

// ---- Zoom ----

float ScrollView::getZoomScale() const
{
    return _container != nullptr ? _container->getScale() : 1.0f;
}

// Keeps one point of the content in place: it notes which content point lies under the centre,
// scales, sees where that point went and shifts the container back. With the container at the
// origin and the centre at (100, 100), going from scale 1 to 2 moves the point to (200, 200), so
// the offset becomes (-100, -100).
void ScrollView::setZoomScale(float scale)
{
    if (!acceptedAsFinite(std::isfinite(scale), "ScrollView", "a zoom scale"))
        return;
    if (_container == nullptr || _container->getScale() == scale)
        return;
    // The zoom notice may remove the view; the offset is set after it.
    KeepAlive keep(this);
    // The pinch midpoint is kept in the view's space; the view's centre is used without a pinch.
    const Vec2 centre =
        _touchLength == 0.0f ? convertToWorldSpace(toVec2(_viewSize) * 0.5f) : convertToWorldSpace(_touchPoint);
    const Vec2 old = _container->convertToNodeSpace(centre);
    _container->setScale(std::max(_minScale, std::min(_maxScale, scale)));
    const Vec2 moved = _container->convertToWorldSpace(old);
    notifyZoomed();
    setContentOffset(_container->getPosition() + (centre - moved), false);
}

void ScrollView::setZoomScale(float scale, bool animated)
{
    if (animated)
        setZoomScaleInDuration(scale, kAnimationDuration);
    else
        setZoomScale(scale);
}

void ScrollView::setZoomScaleInDuration(float scale, float duration)
{
    if (!acceptedAsFinite(std::isfinite(scale), "ScrollView", "a zoom scale"))
        return;
    // A tween calls updateTweenAction with values in between, so each step passes through the
    // bounds and notices of setZoomScale. A duration that is zero, negative or not a number sets
    // the scale at once.
    if (duration > 0.0f)
    {
        if (_container != nullptr && _container->getScale() != scale)
            runAction(ActionTween::create(duration, "zoomScale", _container->getScale(), scale));
        return;
    }
    setZoomScale(scale);
}

void ScrollView::updateTweenAction(float value, const std::string& /*key*/)
{
    setZoomScale(value);
}

// ---- Children and drawing ----

void ScrollView::addChild(Node* child, int localZOrder, int tag)
{
    // Content goes into the container, so it does not appear among the view's own children. Before
    // there is a container, nodes are added to the view itself. The overload taking a name follows
    // the same rule.
    if (child == nullptr)
        return;
    if (child == _container || _container == nullptr)
        Layer::addChild(child, localZOrder, tag);
    else
        _container->addChild(child, localZOrder, tag);
}

void ScrollView::addChild(Node* child, int localZOrder, const std::string& name)
{
    if (child == nullptr)
        return;
    if (child == _container || _container == nullptr)
        Layer::addChild(child, localZOrder, name);
    else
        _container->addChild(child, localZOrder, name);
}

// Gives the window in world coordinates by multiplying the scales of the view and all its
// ancestors. Rotation does not enter into the size.
Rect ScrollView::getViewRect() const
{
    Vec2 origin = convertToWorldSpace(Vec2::ZERO);
    float scaleX = getScaleX();
    float scaleY = getScaleY();
    for (const Node* ancestor = getParent(); ancestor != nullptr; ancestor = ancestor->getParent())
    {
        scaleX *= ancestor->getScaleX();
        scaleY *= ancestor->getScaleY();
    }
    // A mirrored view extends to the left of its origin. With origin 300, width 200 and scale -1,
    // the rect starts at 100 and is 200 wide.
    if (scaleX < 0.0f)
    {
        origin.x += _viewSize.width * scaleX;
        scaleX = -scaleX;
    }
    if (scaleY < 0.0f)
    {
        origin.y += _viewSize.height * scaleY;
        scaleY = -scaleY;
    }
    return {origin.x, origin.y, _viewSize.width * scaleX, _viewSize.height * scaleY};
}

void ScrollView::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    if (!isVisible() || renderer == nullptr)
        return;
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    Director* director = Director::getInstance();
    director->pushModelViewMatrix(_modelViewTransform);

    // The renderer carries out commands after they have been queued, so the clip cannot be set
    // directly here. The two commands enclose those of the children, and they are members because
    // the renderer is given their addresses.
    _beforeDrawCommand.init(_globalZOrder);
    _beforeDrawCommand.func = [this] { onBeforeDraw(); };
    renderer->addCommand(&_beforeDrawCommand);

    if (_children.empty())
    {
        draw(renderer, _modelViewTransform, flags);
    }
    else
    {
        sortAllChildren();
        // Walks a copy: a child's visit may change the list.
        const Vector<Node*> children = _children;
        // The index carries over between the loops: children with a negative order are drawn
        // beneath the view's own content, the rest above it. This relies on the sorting done
        // before.
        size_t i = 0;
        for (; i < children.size() && children.at(i)->getLocalZOrder() < 0; ++i)
            children.at(i)->visit(renderer, _modelViewTransform, flags);
        draw(renderer, _modelViewTransform, flags);
        for (; i < children.size(); ++i)
            children.at(i)->visit(renderer, _modelViewTransform, flags);
    }

    _afterDrawCommand.init(_globalZOrder);
    _afterDrawCommand.func = [this] { onAfterDraw(); };
    renderer->addCommand(&_afterDrawCommand);

    director->popModelViewMatrix();
}

// Leaves two flags for onAfterDraw: _scissorApplied says that there is a clip to undo, and
// _scissorRestored that an outer clip must be put back instead of clipping being turned off.
void ScrollView::onBeforeDraw()
{
    _scissorApplied = false;
    GLViewProtocol* glView = currentGLView();
    if (!_clippingToBounds || glView == nullptr)
        return;
    _scissorApplied = true;
    _scissorRestored = false;
    const Rect frame = getViewRect();
    if (glView->isScissorEnabled())
    {
        _scissorRestored = true;
        _parentScissorRect = glView->getScissorRect();
        // The overlap of both clips, so that a nested view cannot draw outside its parent's. A
        // view from 50 to 250 in a clip from 100 to 400 gets left 100 and width 150.
        const float left = std::max(frame.getMinX(), _parentScissorRect.getMinX());
        const float bottom = std::max(frame.getMinY(), _parentScissorRect.getMinY());
        const float right = std::min(frame.getMaxX(), _parentScissorRect.getMaxX());
        const float top = std::min(frame.getMaxY(), _parentScissorRect.getMaxY());
        // Wholly outside the parent's clip the view shows nothing, rather than all the parent shows.
        if (right > left && top > bottom)
            glView->setScissorInPoints(left, bottom, right - left, top - bottom);
        else
            glView->setScissorInPoints(frame.getMinX(), frame.getMinY(), 0.0f, 0.0f);
        return;
    }
    glCalls.enable(GL_SCISSOR_TEST);
    glView->setScissorInPoints(frame.origin.x, frame.origin.y, frame.size.width, frame.size.height);
}

void ScrollView::onAfterDraw()
{
    GLViewProtocol* glView = currentGLView();
    // Tests what onBeforeDraw did rather than _clippingToBounds, so a setting changed between the
    // two commands does not leave the clip in place.
    if (!_scissorApplied || glView == nullptr)
        return;
    _scissorApplied = false;
    if (_scissorRestored)
        glView->setScissorInPoints(_parentScissorRect.origin.x, _parentScissorRect.origin.y,
                                   _parentScissorRect.size.width, _parentScissorRect.size.height);
    else
        glCalls.disable(GL_SCISSOR_TEST);
}

// ---- Touches ----

bool ScrollView::onTouchBegan(Touch* touch, Event* /*event*/)
{
    // Once a drag has moved, further fingers are refused, so a pinch has to begin before that. A
    // third finger is still accepted and listed, but it starts neither a drag nor a pinch.
    if (touch == nullptr || !isVisible() || _touches.size() > 2 || _touchMoved)
        return false;
    if (!getViewRect().containsPoint(touch->getLocation()))
        return false;
    if (!_touches.contains(touch))
        _touches.pushBack(touch);
    if (_touches.size() == 1)
    {
        _touchPoint = convertTouchToNodeSpace(touch);
        _touchMoved = false;
        _dragging = true;
        _scrollDistance = Vec2::ZERO;
        _touchLength = 0.0f;
    }
    else if (_touches.size() == 2)
    {
        Touch* first = _touches.at(0);
        Touch* second = _touches.at(1);
        // The midpoint is kept in the view's space, for setZoomScale to zoom around, while the
        // distance is measured in the container's space, as onTouchMoved does.
        _touchPoint = (convertTouchToNodeSpace(first) + convertTouchToNodeSpace(second)) * 0.5f;
        _touchLength = _container != nullptr
                           ? (_container->convertTouchToNodeSpace(first) - _container->convertTouchToNodeSpace(second))
                                 .length()
                           : 0.0f;
        _dragging = false;
    }
    return true;
}

void ScrollView::onTouchMoved(Touch* touch, Event* /*event*/)
{
    if (!isVisible() || _container == nullptr || !_touches.contains(touch))
        return;
    KeepAlive keep(this);
    if (_touches.size() == 1 && _dragging)
    {
        const Vec2 newPoint = convertTouchToNodeSpace(touch);
        Vec2 move = newPoint - _touchPoint;
        float distance = move.length();
        if (_direction == Direction::VERTICAL)
            distance = move.y;
        else if (_direction == Direction::HORIZONTAL)
            distance = move.x;

        const Vec2 position = _container->getPosition();
        const Vec2 low = minContainerOffset();
        const Vec2 high = maxContainerOffset();
        // Looks at where the container was before this move, so the step that first crosses a
        // limit is still taken in full.
        if (_direction != Direction::HORIZONTAL && (position.y < low.y || position.y > high.y))
            move.y *= kRubberBand;
        if (_direction != Direction::VERTICAL && (position.x < low.x || position.x > high.x))
            move.x *= kRubberBand;

        // At 160 dots per inch and a view scale of 1, the finger must travel 7 points before the
        // drag starts. The early return leaves _touchPoint alone, so several small moves add up to
        // the threshold.
        if (!_touchMoved)
        {
            GLViewProtocol* glView = currentGLView();
            const float viewScale = glView != nullptr ? (glView->getScaleX() + glView->getScaleY()) / 2.0f : 1.0f;
            const int dpi = Device::getDPI();
            const float inches = distance * viewScale / static_cast<float>(dpi > 0 ? dpi : 160);
            if (std::fabs(inches) < kMoveThresholdInches)
                return;
            // The first accepted move only starts the drag.
            move = Vec2::ZERO;
        }
        _touchPoint = newPoint;
        _touchMoved = true;
        if (_direction == Direction::HORIZONTAL)
            move.y = 0.0f;
        else if (_direction == Direction::VERTICAL)
            move.x = 0.0f;
        // The latest step is kept as the starting speed of a fling.
        _scrollDistance = move;
        setContentOffset(_container->getPosition() + move, false);
    }
    else if (_touches.size() == 2 && !_dragging)
    {
        // Because the distance is measured inside the scaled container, _touchLength can stay as
        // it was at the start. Fingers going from 100 to 150 points apart at scale 1 give 1.5; if
        // they then stay there, the distance reads 100 and the scale remains 1.5.
        const float length =
            (_container->convertTouchToNodeSpace(_touches.at(0)) - _container->convertTouchToNodeSpace(_touches.at(1)))
                .length();
        // Two fingers that went down on one spot give no ratio to zoom by.
        if (_touchLength > 0.0f)
            setZoomScale(getZoomScale() * length / _touchLength);
    }
}

void ScrollView::onTouchEnded(Touch* touch, Event* /*event*/)
{
    // A hidden view does not fling, but still forgets the touch: kept, it would refuse every later one.
    if (_touches.contains(touch))
    {
        // Tested while the touch is still in the list, so a size of 1 means that the last finger
        // is being lifted.
        if (isVisible() && _touches.size() == 1 && _touchMoved)
            schedule(scheduleSelector(&ScrollView::deaccelerateScrolling));
        _touches.eraseObject(touch);
    }
    // The flags wait for the last finger. After a pinch, the finger that remains does not drag,
    // because _dragging stays false until a new first touch.
    if (_touches.empty())
    {
        _dragging = false;
        _touchMoved = false;
    }
}

// Does the same bookkeeping as a normal end but starts no fling.
void ScrollView::onTouchCancelled(Touch* touch, Event* /*event*/)
{
    if (!_touches.contains(touch))
        return;
    _touches.eraseObject(touch);
    if (_touches.empty())
    {
        _dragging = false;
        _touchMoved = false;
    }
}

void ScrollView::onExit()
{
    Layer::onExit();
    // A view that leaves the scene in the middle of a gesture starts without old touches when it
    // enters again.
    forgetTouches();
    _dragging = false;
    _touchMoved = false;
}

} // namespace tesmo::extension
