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
    _betweenX = next->_position.x - _position.x;
    _betweenY = next->_position.y - _position.y;
}

void PositionFrame::apply(float percent)
{
    tesmo::Node* node = getNode();
    if (node != nullptr && _tween && percent != 0.0f && (_betweenX != 0.0f || _betweenY != 0.0f))
        node->setPosition(tesmo::Vec2(_position.x + percent * _betweenX, _position.y + percent * _betweenY));
}

Frame* PositionFrame::clone()
{
    PositionFrame* frame = create();
    frame->setPosition(_position);
    frame->cloneProperty(this);
    return frame;
}

} // namespace studio::timeline
