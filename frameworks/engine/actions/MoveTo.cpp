/*
 * Reuses MoveBy's motion with an offset worked out at the start. Until then the offset is zero, so
 * a reverse taken before the first start moves nothing.
 */
#include "actions/MoveTo.h"

namespace tesmo
{

MoveTo* MoveTo::create(float duration, const Vec2& position)
{
    auto* action = new MoveTo();
    action->initWithDuration(duration, Vec2());
    action->_endPosition = position;
    action->autorelease();
    return action;
}

MoveTo* MoveTo::clone() const
{
    return create(_duration, _endPosition);
}

void MoveTo::startWithTarget(Node* target)
{
    MoveBy::startWithTarget(target);
    if (target != nullptr)
        _positionDelta = _endPosition - target->getPosition();
}

} // namespace tesmo
