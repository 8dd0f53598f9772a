/*
 * Sets the node's skew angles on entry and tweens them toward the next key frame. Recording the
 * differences and testing for movement are split from the node calls, so that a derived frame can
 * reuse both with other setters.
 */
#include "editor-support/studio/timeline/SkewFrame.h"

#include "core/Node.h"

namespace studio::timeline
{

SkewFrame* SkewFrame::create()
{
    auto* frame = new SkewFrame();
    frame->autorelease();
    return frame;
}

void SkewFrame::recordBetween(Frame* nextFrame)
{
    if (!_tween)
        return;
    // Only the skew values of the next frame are read, so a derived kind serves as well.
    const SkewFrame* next = nextOfKind<SkewFrame>(this, nextFrame);
    _betweenSkewX = between(next->_skewX, _skewX);
    _betweenSkewY = between(next->_skewY, _skewY);
}

bool SkewFrame::movesAt(float percent) const
{
    // False when both angles match the next key frame's, which spares the node needless writes.
    return tweensAt(percent) && (_betweenSkewX != 0.0 || _betweenSkewY != 0.0);
}

void SkewFrame::onEnter(Frame* nextFrame)
{
    tesmo::Node* node = getNode();
    if (node == nullptr)
        return;
    node->setSkewX(_skewX);
    node->setSkewY(_skewY);
    recordBetween(nextFrame);
}

void SkewFrame::apply(float percent)
{
    tesmo::Node* node = getNode();
    if (node == nullptr || !movesAt(percent))
        return;
    node->setSkewX(tweened(_skewX, _betweenSkewX, percent));
    node->setSkewY(tweened(_skewY, _betweenSkewY, percent));
}

Frame* SkewFrame::clone()
{
    SkewFrame* frame = create();
    frame->setSkewX(_skewX);
    frame->setSkewY(_skewY);
    frame->cloneProperty(this);
    return frame;
}

} // namespace studio::timeline
