/*
 * Moves a node by a share of a fixed offset that grows with time, on top of a base position
 * recorded at the start.
 */
#include "actions/MoveBy.h"

namespace tesmo
{

MoveBy* MoveBy::create(float duration, const Vec2& deltaPosition)
{
    auto* action = new MoveBy();
    action->initWithDuration(duration, deltaPosition);
    action->autorelease();
    return action;
}

bool MoveBy::initWithDuration(float duration, const Vec2& deltaPosition)
{
    ActionInterval::initWithDuration(duration);
    _positionDelta = deltaPosition;
    return true;
}

MoveBy* MoveBy::clone() const
{
    return create(_duration, _positionDelta);
}

MoveBy* MoveBy::reverse() const
{
    return create(_duration, -_positionDelta);
}

void MoveBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (target != nullptr)
        _position.begin(target);
}

void MoveBy::update(float time)
{
    // With an offset of 100 from x 0, time 0.5 places the node at 50. If something then pushes it
    // to 60, the base becomes 10 and time 1 places it at 110.
    if (isRunningOnStartTarget())
        _position.placeAt(_target, _positionDelta * time);
}

} // namespace tesmo
