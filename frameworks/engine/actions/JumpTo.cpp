/*
 * Reuses JumpBy's motion with an offset worked out from the node's position at the start. Until
 * then the offset is zero, and a clone is given the end position rather than the offset.
 */
#include "actions/JumpTo.h"

namespace tesmo
{

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps)
{
    if (jumps < 0)
        return nullptr;
    auto* action = new JumpTo();
    action->initWithDuration(duration, Vec2(), height, jumps);
    action->_endPosition = position;
    action->autorelease();
    return action;
}

JumpTo* JumpTo::clone() const
{
    return create(_duration, _endPosition, _height, _jumps);
}

JumpTo* JumpTo::reverse() const
{
    // Where the jump began is not known before a start, so there is no fixed way back.
    return nullptr;
}

void JumpTo::startWithTarget(Node* target)
{
    JumpBy::startWithTarget(target);
    if (target != nullptr)
        _delta = _endPosition - target->getPosition();
}

} // namespace tesmo
