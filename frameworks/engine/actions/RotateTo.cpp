/*
 * Turns the target to given X and Y angles by fixing the start and the signed difference when the
 * action starts, then interpolating between them. Only the destinations are carried into a clone,
 * which works out its own difference.
 */
#include "actions/RotateTo.h"

#include "actions/ActionMath.h"
#include "core/Node.h"

#include <cmath>

namespace tesmo
{

RotateTo* RotateTo::create(float duration, float angle)
{
    return create(duration, angle, angle);
}

RotateTo* RotateTo::create(float duration, float angleX, float angleY)
{
    auto* action = new RotateTo();
    action->initWithDuration(duration);
    action->_destinationX = angleX;
    action->_destinationY = angleY;
    action->autorelease();
    return action;
}

RotateTo* RotateTo::clone() const
{
    return create(_duration, _destinationX, _destinationY);
}

RotateTo* RotateTo::reverse() const
{
    // The angle to return to is only known once the action has started.
    return nullptr;
}

void RotateTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (target == nullptr)
        return;
    // Drops whole turns but keeps the sign: 730 becomes 10 and -370 becomes -10.
    _startX = std::fmod(target->getRotationSkewX(), 360.0f);
    _startY = std::fmod(target->getRotationSkewY(), 360.0f);
    _differenceX = actionmath::shortestTurn(_startX, _destinationX);
    _differenceY = actionmath::shortestTurn(_startY, _destinationY);
}

void RotateTo::update(float time)
{
    if (!isRunningOnStartTarget())
        return;
    _target->setRotationSkewX(_startX + _differenceX * time);
    _target->setRotationSkewY(_startY + _differenceY * time);
}

} // namespace tesmo
