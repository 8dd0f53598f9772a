/*
 * Interpolates a node's Y rotation skew from its value at start to a stored absolute angle;
 * startWithTarget must run before update, because it captures the start angle and the difference.
 */
#include "editor-support/builder/CCBRotateYTo.h"

#include "core/Node.h"

namespace builder
{

CCBRotateYTo* CCBRotateYTo::create(float duration, float angle)
{
    auto* action = new CCBRotateYTo();
    action->initWithDuration(duration);
    action->_destinationAngle = angle;
    action->autorelease();
    return action;
}

CCBRotateYTo* CCBRotateYTo::clone() const
{
    return create(_duration, _destinationAngle);
}

CCBRotateYTo* CCBRotateYTo::reverse() const
{
    return nullptr;
}

void CCBRotateYTo::startWithTarget(tesmo::Node* target)
{
    ActionInterval::startWithTarget(target);
    if (target == nullptr)
        return;
    _startAngle = target->getRotationSkewY();
    // No wrapping to one turn: from 30 to 390 the difference is 360, so time 0.25 gives 120.
    _difference = _destinationAngle - _startAngle;
}

void CCBRotateYTo::update(float time)
{
    if (isRunningOnStartTarget())
        _target->setRotationSkewY(_startAngle + _difference * time);
}

} // namespace builder
