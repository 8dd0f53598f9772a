/*
 * Places the node at the key frame's position on entry and, when tweening, records how far each
 * axis is from the next key frame. The apply step then moves the node by those recorded
 * differences, so it depends on an earlier onEnter.
 */
#include "editor-support/studio/timeline/PositionFrame.h"

#include "core/Node.h"

namespace studio::timeline
{

PositionFrame* PositionFrame::create()
{
    auto* frame = new PositionFrame();
    frame->autorelease();
    return frame;
}

void PositionFrame::onEnter(Frame* nextFrame)
{
    tesmo::Node* node = getNode();
    if (node == nullptr)
        return;
    node->setPosition(_position);
    if (!_tween)
        return;
    const PositionFrame* next = nextOfKind(this, nextFrame);
    _betweenX = between(next->_position.x, _position.x);
    _betweenY = between(next->_position.y, _position.y);
}

void PositionFrame::apply(float percent)
{
    tesmo::Node* node = getNode();
    // One differing axis is enough to write both; with no difference the position set on entry
    // stands.
    if (node != nullptr && tweensAt(percent) && (_betweenX != 0.0 || _betweenY != 0.0))
        node->setPosition(
            tesmo::Vec2(tweened(_position.x, _betweenX, percent), tweened(_position.y, _betweenY, percent)));
}

Frame* PositionFrame::clone()
{
    PositionFrame* frame = create();
    frame->setPosition(_position);
    frame->cloneProperty(this);
    return frame;
}

} // namespace studio::timeline
