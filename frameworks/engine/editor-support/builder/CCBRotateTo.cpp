/*
 * Rotates a node by linear interpolation between the angle it has when the action starts and a
 * fixed destination.
 */
#include "editor-support/builder/CCBRotateTo.h"

#include "core/Node.h"

namespace builder
{

CCBRotateTo* CCBRotateTo::create(float duration, float angle)
{
    auto* action = new CCBRotateTo();
    action->initWithDuration(duration);
    action->_destinationAngle = angle;
    action->autorelease();
    return action;
}

CCBRotateTo* CCBRotateTo::clone() const
{
    // The start angle is not copied; the clone takes its own when it starts.
    return create(_duration, _destinationAngle);
}

CCBRotateTo* CCBRotateTo::reverse() const
{
    return nullptr;
}

void CCBRotateTo::startWithTarget(tesmo::Node* target)
{
    ActionInterval::startWithTarget(target);
    if (target == nullptr)
        return;
    _startAngle = target->getRotation();
    // From 350 to 10 the difference is -340, so the halfway angle is 180.
    _difference = _destinationAngle - _startAngle;
}

void CCBRotateTo::update(float time)
{
    if (isRunningOnStartTarget())
        _target->setRotation(_startAngle + _difference * time);
}

} // namespace builder
