#pragma once

#include "actions/ActionTweenDelegate.h"
#include "core/Layer.h"
#include "core/Vector.h"
#include "core/math/Rect.h"
#include "core/math/Vec2.h"
#include "extensions/ScrollViewDelegate.h"
#include "renderer/CustomCommand.h"

#include <string>

namespace tesmo::extension
{

// A clipped window onto a larger container: one finger drags it, a released drag slows down,
// a container pulled past its edges springs back, and two fingers zoom it.
// A drag starts past 7/160 inch, a fling decays 5 % a frame, the bounce insets are 20 % of the
// view, and the scissor lies inside any enclosing one (nothing shows outside it).
class ScrollView : public Layer, public ActionTweenDelegate
{
public:
    enum class Direction
    {
        HORIZONTAL = 0,
        VERTICAL = 1,
        BOTH = 2,
    };

    // Scripts may make a view with "new" and initialise it later; until then it has no container.
    ScrollView();
    ~ScrollView() override;

    static ScrollView* create(Size size, Node* container = nullptr);
    static ScrollView* create();

    bool init() override;
    // Runs once: a second call is refused.
    virtual bool initWithViewSize(Size size, Node* container = nullptr);

    // Null is ignored, and so are the current container and a node that has another parent.
    void setContainer(Node* container);
    Node* getContainer() const { return _container; }

    // A size that is not finite is refused, and so are offsets, scales and durations below.
    void setViewSize(Size size);
    Size getViewSize() const { return _viewSize; }

    // Sizes the container, not the view.
    void setContentSize(const Size& size) override;
    const Size& getContentSize() const override;

    virtual void setDirection(Direction direction) { _direction = direction; }
    Direction getDirection() const { return _direction; }
    void setBounceable(bool bounceable) { _bounceable = bounceable; }
    bool isBounceable() const { return _bounceable; }
    void setClippingToBounds(bool clipping) { _clippingToBounds = clipping; }
    bool isClippingToBounds() const { return _clippingToBounds; }
    bool isDragging() const { return _dragging; }
    bool isTouchMoved() const { return _touchMoved; }

    // Off also forgets the tracked touches.
    void setTouchEnabled(bool enabled);

    bool isNodeVisible(Node* node) const;
    void pause(Ref* sender);
    void resume(Ref* sender);

    Vec2 getContentOffset() const;
    void setContentOffset(Vec2 offset, bool animated = false);
    void setContentOffsetInDuration(Vec2 offset, float duration);
    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const;

    float getZoomScale() const;
    void setZoomScale(float scale);
    void setZoomScale(float scale, bool animated);
    void setZoomScaleInDuration(float scale, float duration);
    float getMinScale() const { return _minScale; }
    void setMinScale(float scale) { _minScale = scale; }
    float getMaxScale() const { return _maxScale; }
    void setMaxScale(float scale) { _maxScale = scale; }

    void setDelegate(ScrollViewDelegate* delegate) { _delegate = delegate; }
    ScrollViewDelegate* getDelegate() const { return _delegate; }

    // The view's rectangle in world space, positive in width and height.
    Rect getViewRect() const;

    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    using Node::addChild;
    using Node::visit;
    using Node::pause;
    using Node::resume;

    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    // A view taken off the stage forgets its touches: their ends never reach it.
    void onExit() override;

    void updateTweenAction(float value, const std::string& key) override;

    // The tracked touches, at most a few, each retained.
    const Vector<Touch*>& getTrackedTouches() const { return _touches; }

    // Recomputes the bounce limits from the container's size.
    void updateInset();

protected:
    // Tell the delegate, unless one of its handlers on this view is under way.
    void notifyScrolled();
    void notifyZoomed();
    void relocateContainer(bool animated);
    void deaccelerateScrolling(float dt);
    void performedAnimatedScroll(float dt);
    void stoppedAnimatedScroll(Node* node);
    void forgetTouches();
    void adoptContainer(Node* container);

    void onBeforeDraw();
    void onAfterDraw();

    ScrollViewDelegate* _delegate = nullptr;
    Direction _direction = Direction::BOTH;
    bool _dragging = false;
    // Retained: a script removing the view's children must not free it under the view.
    Node* _container = nullptr;
    bool _touchMoved = false;
    Vec2 _maxInset;
    Vec2 _minInset;
    bool _bounceable = true;
    bool _clippingToBounds = true;
    Vec2 _scrollDistance;
    Vec2 _touchPoint;
    float _touchLength = 0.0f;
    Vector<Touch*> _touches;
    Size _viewSize;
    float _minScale = 1.0f;
    float _maxScale = 1.0f;
    Rect _parentScissorRect;
    bool _scissorRestored = false;
    bool _scissorApplied = false;
    bool _viewInitialised = false;
    CustomCommand _beforeDrawCommand;
    CustomCommand _afterDrawCommand;
};

} // namespace tesmo::extension
