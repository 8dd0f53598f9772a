/*
 * Turns the node to the key frame's angle on entry, then tweens toward the next key frame by the
 * difference onEnter recorded.
 */
#include "editor-support/studio/timeline/RotationFrame.h"

#include "core/Node.h"

namespace studio::timeline
{

RotationFrame* RotationFrame::create()
{
    auto* frame = new RotationFrame();
    frame->autorelease();
    return frame;
}

void RotationFrame::onEnter(Frame* nextFrame)
{
    tesmo::Node* node = getNode();
    if (node == nullptr)
        return;
    node->setRotation(_rotation);
    // Past the last key frame the timeline passes the frame itself as next, so there is no
    // difference left to tween.
    if (_tween)
        _betweenRotation = between(nextOfKind(this, nextFrame)->_rotation, _rotation);
}

void RotationFrame::apply(float percent)
{
    tesmo::Node* node = getNode();
    if (node != nullptr && tweensAt(percent) && _betweenRotation != 0.0)
        node->setRotation(tweened(_rotation, _betweenRotation, percent));
}

Frame* RotationFrame::clone()
{
    RotationFrame* frame = create();
    frame->setRotation(_rotation);
    frame->cloneProperty(this);
    return frame;
}

} // namespace studio::timeline
