/*
 * Moves a node along a cubic Bezier curve of offsets that begins at zero. startWithTarget hands
 * the node to _position, and update evaluates the curve for each axis and has _position place the
 * node by that offset, so a start must come before the updates.
 */
#include "actions/BezierBy.h"

#include "actions/ActionMath.h"

namespace tesmo
{

BezierBy* BezierBy::create(float duration, const ccBezierConfig& config)
{
    auto* action = new BezierBy();
    action->initWithDuration(duration, config);
    action->autorelease();
    return action;
}

bool BezierBy::initWithDuration(float duration, const ccBezierConfig& config)
{
    ActionInterval::initWithDuration(duration);
    _config = config;
    return true;
}

BezierBy* BezierBy::clone() const
{
    return create(_duration, _config);
}

BezierBy* BezierBy::reverse() const
{
    ccBezierConfig reversed;
    // The way back starts at the old end, so the points are taken relative to it and the control
    // points swap: end (10, 0) with controls (2, 5) and (8, 5) becomes end (-10, 0) with controls
    // (-2, 5) and (-8, 5).
    reversed.endPosition = -_config.endPosition;
    reversed.controlPoint_1 = _config.controlPoint_2 - _config.endPosition;
    reversed.controlPoint_2 = _config.controlPoint_1 - _config.endPosition;
    return create(_duration, reversed);
}

void BezierBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (target != nullptr)
        _position.begin(target);
}

void BezierBy::update(float time)
{
    if (!isRunningOnStartTarget())
        return;
    const float x = actionmath::bezierAt(0.0f, _config.controlPoint_1.x, _config.controlPoint_2.x,
                                         _config.endPosition.x, time);
    const float y = actionmath::bezierAt(0.0f, _config.controlPoint_1.y, _config.controlPoint_2.y,
                                         _config.endPosition.y, time);
    _position.placeAt(_target, Vec2(x, y));
}

} // namespace tesmo
