/*
 * Adds a share of a fixed angle to the rotation found at the start. One flag, set by the factory
 * used, decides whether the 3-D angle or the X and Y pair counts, and clone, reverse, start and
 * update all have to follow it.
 */
#include "actions/RotateBy.h"

#include "core/Node.h"

namespace tesmo
{

RotateBy* RotateBy::create(float duration, float deltaAngle)
{
    // Equal X and Y angles make a plain turn without skew.
    return create(duration, deltaAngle, deltaAngle);
}

RotateBy* RotateBy::create(float duration, float deltaAngleX, float deltaAngleY)
{
    auto* action = new RotateBy();
    action->initWithDuration(duration);
    action->_angleX = deltaAngleX;
    action->_angleY = deltaAngleY;
    action->autorelease();
    return action;
}

RotateBy* RotateBy::create(float duration, const Vec3& deltaAngle3D)
{
    auto* action = new RotateBy();
    action->initWithDuration(duration);
    action->_angle3D = deltaAngle3D;
    action->_is3D = true;
    action->autorelease();
    return action;
}

RotateBy* RotateBy::clone() const
{
    return _is3D ? create(_duration, _angle3D) : create(_duration, _angleX, _angleY);
}

RotateBy* RotateBy::reverse() const
{
    // Negating the angle is enough, because the reversed action reads its own start rotation.
    return _is3D ? create(_duration, -_angle3D) : create(_duration, -_angleX, -_angleY);
}

void RotateBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (target == nullptr)
        return;
    if (_is3D)
    {
        _start3D = target->getRotation3D();
        return;
    }
    _startX = target->getRotationSkewX();
    _startY = target->getRotationSkewY();
}

void RotateBy::update(float time)
{
    if (!isRunningOnStartTarget())
        return;
    if (_is3D)
    {
        _target->setRotation3D(_start3D + _angle3D * time);
        return;
    }
    // Computed from the start value and not added to the current one, so rounding does not build
    // up: from 30 by 90, progress 0.5 gives 75.
    _target->setRotationSkewX(_startX + _angleX * time);
    _target->setRotationSkewY(_startY + _angleY * time);
}

} // namespace tesmo
