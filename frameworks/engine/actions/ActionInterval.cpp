#include "actions/ActionInterval.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace tesmo
{

bool ActionInterval::initWithDuration(float duration)
{
    _duration = duration == 0.0f ? FLT_EPSILON : duration;
    _elapsed = 0.0f;
    _firstTick = true;
    return true;
}

bool ActionInterval::isDone() const
{
    return _elapsed >= _duration;
}

void ActionInterval::startWithTarget(Node* target)
{
    FiniteTimeAction::startWithTarget(target);
    _elapsed = 0.0f;
    _firstTick = true;
}

void ActionInterval::step(float dt)
{
    if (_firstTick)
    {
        _firstTick = false;
        _elapsed = 0.0f;
    }
    else
    {
        _elapsed += dt;
    }

    // A duration set to 0 or below through setDuration still divides by at least FLT_EPSILON.
    const float ratio = _elapsed / std::max(_duration, FLT_EPSILON);
    const float progress = std::isnan(ratio) ? 1.0f : std::max(0.0f, std::min(1.0f, ratio));
    update(progress);
}

} // namespace tesmo
