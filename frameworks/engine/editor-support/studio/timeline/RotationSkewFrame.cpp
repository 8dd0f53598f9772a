/*
 * Drives the node's two rotation-skew angles from the values, recorded differences and movement
 * test inherited from the skew frame; only the node setters differ.
 */
#include "editor-support/studio/timeline/RotationSkewFrame.h"

#include "core/Node.h"

namespace studio::timeline
{

RotationSkewFrame* RotationSkewFrame::create()
{
    auto* frame = new RotationSkewFrame();
    frame->autorelease();
    return frame;
}

void RotationSkewFrame::onEnter(Frame* nextFrame)
{
    tesmo::Node* node = getNode();
    if (node == nullptr)
        return;
    node->setRotationSkewX(_skewX);
    node->setRotationSkewY(_skewY);
    // Comes after the null check, so without a node the earlier differences are kept.
    recordBetween(nextFrame);
}

void RotationSkewFrame::apply(float percent)
{
    tesmo::Node* node = getNode();
    if (node == nullptr || !movesAt(percent))
        return;
    node->setRotationSkewX(tweened(_skewX, _betweenSkewX, percent));
    node->setRotationSkewY(tweened(_skewY, _betweenSkewY, percent));
}

Frame* RotationSkewFrame::clone()
{
    // Calls this class's own create, so the copy stays a rotation-skew frame.
    RotationSkewFrame* frame = create();
    frame->setSkewX(_skewX);
    frame->setSkewY(_skewY);
    frame->cloneProperty(this);
    return frame;
}

} // namespace studio::timeline
