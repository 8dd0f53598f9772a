/*
 * Adds fixed angles to the skew a node has at start, reusing the base class's reduced start values
 * and its update.
 */
#include "actions/SkewBy.h"

namespace tesmo
{

SkewBy* SkewBy::create(float duration, float deltaSkewX, float deltaSkewY)
{
    auto* action = new SkewBy();
    action->initWithDuration(duration, deltaSkewX, deltaSkewY);
    action->autorelease();
    return action;
}

SkewBy* SkewBy::clone() const
{
    return create(_duration, _skewX, _skewY);
}

SkewBy* SkewBy::reverse() const
{
    return create(_duration, -_skewX, -_skewY);
}

void SkewBy::startWithTarget(Node* target)
{
    SkewTo::startWithTarget(target);
    // Replaces the base's short way round: from 0, adding 270 turns the full 270, not -90.
    _deltaX = _skewX;
    _deltaY = _skewY;
    _endSkewX = _startSkewX + _deltaX;
    _endSkewY = _startSkewY + _deltaY;
}

} // namespace tesmo
