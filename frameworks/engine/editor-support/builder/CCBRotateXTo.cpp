/*
 * Interpolates a node's X rotation skew from its value at start to a stored absolute angle;
 * startWithTarget must run before update, because it captures the start angle and the difference.
 */
#include "editor-support/builder/CCBRotateXTo.h"

#include "core/Node.h"

namespace builder
{

CCBRotateXTo* CCBRotateXTo::create(float duration, float angle)
{
    auto* action = new CCBRotateXTo();
    action->initWithDuration(duration);
    action->_destinationAngle = angle;
    action->autorelease();
    return action;
}

CCBRotateXTo* CCBRotateXTo::clone() const
{
    return create(_duration, _destinationAngle);
}

CCBRotateXTo* CCBRotateXTo::reverse() const
{
    return nullptr;
}

void CCBRotateXTo::startWithTarget(tesmo::Node* target)
{
    ActionInterval::startWithTarget(target);
    if (target == nullptr)
        return;
    _startAngle = target->getRotationSkewX();
    // The difference is signed and not wrapped: from 350 to 10 it is -340, so time 0.5 gives 180.
    _difference = _destinationAngle - _startAngle;
}

void CCBRotateXTo::update(float time)
{
    if (isRunningOnStartTarget())
        _target->setRotationSkewX(_startAngle + _difference * time);
}

} // namespace builder
