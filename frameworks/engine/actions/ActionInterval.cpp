/*
 * Turns frame time into progress for update(). A start resets the clock, a step moves it and
 * records whether laps are still owed, and isDone weighs both.
 */
#include "actions/ActionInterval.h"

#include "actions/LapBudget.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace tesmo
{

bool ActionInterval::initWithDuration(float duration)
{
    duration = boundedDuration(duration);
    if (duration < 0.0f)
        _duration = 0.0f;
    else
        _duration = duration == 0.0f ? FLT_EPSILON : duration;
    _elapsed = 0.0f;
    _firstTick = true;
    return true;
}

bool ActionInterval::isDone() const
{
    // Written as a negated test so that a NaN duration also counts as none, as in stepProgress.
    return !_lapsOwed && (!(_duration > 0.0f) || _elapsed >= _duration);
}

void ActionInterval::startWithTarget(Node* target)
{
    FiniteTimeAction::startWithTarget(target);
    _elapsed = 0.0f;
    _firstTick = true;
    _lapsOwed = false;
}

void ActionInterval::step(float dt)
{
    LapBudget budget;
    const LapBudget::Watch watch;
    stepProgress(dt);
    _lapsOwed = watch.lapsOwed();
}

void ActionInterval::stepProgress(float dt)
{
    if (_firstTick)
    {
        _firstTick = false;
        _elapsed = 0.0f;
    }
    else
    {
        // With a duration of 2, steps of 0.5 give progress 0, 0.25, 0.5, since the first dt is
        // dropped.
        _elapsed += dt;
    }

    // Nothing to wait for without a duration: the end is reached, and whatever follows it runs.
    if (!(_duration > 0.0f))
    {
        update(1.0f);
        return;
    }
    const float ratio = _elapsed / _duration;
    // A last step past the duration is cut to exactly 1, and a NaN ratio counts as the end.
    const float progress = std::isnan(ratio) ? 1.0f : std::max(0.0f, std::min(1.0f, ratio));
    update(progress);
}

} // namespace tesmo
