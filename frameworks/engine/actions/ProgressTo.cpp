/*
 * Interpolates a progress timer from the percentage read at the start to a stored end value. The
 * clone carries only the duration and the end value, so a copy reads its own start.
 */
#include "actions/ProgressTo.h"

#include "renderer/ProgressTimer.h"

namespace tesmo
{

ProgressTo* ProgressTo::create(float duration, float percent)
{
    auto* progress = new ProgressTo();
    progress->initWithDuration(duration, percent);
    progress->autorelease();
    return progress;
}

bool ProgressTo::initWithDuration(float duration, float percent)
{
    ActionInterval::initWithDuration(duration);
    _to = percent;
    return true;
}

ProgressTo* ProgressTo::clone() const
{
    return create(_duration, _to);
}

ProgressTo* ProgressTo::reverse() const
{
    return nullptr;
}

void ProgressTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    _timer = dynamic_cast<ProgressTimer*>(target);
    // Read anew at each start, so a second run continues from wherever the timer then stands.
    if (_timer != nullptr)
        _from = _timer->getPercentage();
}

void ProgressTo::update(float time)
{
    if (_timer != nullptr && isRunningOnStartTarget())
        _timer->setPercentage(_from + (_to - _from) * time);
}

} // namespace tesmo
