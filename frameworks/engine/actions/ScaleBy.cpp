/*
 * Multiplies a target's scale by factors. The base start captures the current scales, the deltas
 * are then rebuilt from the factors, and the inherited update interpolates with them.
 */
#include "actions/ScaleBy.h"

namespace tesmo
{

ScaleBy* ScaleBy::create(float duration, float scale)
{
    return create(duration, scale, scale, scale);
}

ScaleBy* ScaleBy::create(float duration, float scaleX, float scaleY)
{
    return create(duration, scaleX, scaleY, 1.0f);
}

ScaleBy* ScaleBy::create(float duration, float scaleX, float scaleY, float scaleZ)
{
    auto* action = new ScaleBy();
    action->initWithDuration(duration, scaleX, scaleY, scaleZ);
    action->autorelease();
    return action;
}

ScaleBy* ScaleBy::clone() const
{
    return create(_duration, _endScaleX, _endScaleY, _endScaleZ);
}

ScaleBy* ScaleBy::reverse() const
{
    if (_endScaleX == 0.0f || _endScaleY == 0.0f || _endScaleZ == 0.0f)
        return nullptr;
    return create(_duration, 1.0f / _endScaleX, 1.0f / _endScaleY, 1.0f / _endScaleZ);
}

void ScaleBy::startWithTarget(Node* target)
{
    ScaleTo::startWithTarget(target);
    // Replaces the deltas the base start just computed, which took the factors for end scales.
    // From a start scale of 2 with factor 3 the delta is 6 - 2 = 4, so progress 1 gives 6.
    _deltaX = _startScaleX * _endScaleX - _startScaleX;
    _deltaY = _startScaleY * _endScaleY - _startScaleY;
    _deltaZ = _startScaleZ * _endScaleZ - _startScaleZ;
}

} // namespace tesmo
