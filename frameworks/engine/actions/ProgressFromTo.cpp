/*
 * Interpolates linearly between two percentages fixed at creation, which is why it can be reversed
 * by swapping them. The target is resolved to a progress timer once, at the start, and later
 * updates reuse that pointer.
 */
#include "actions/ProgressFromTo.h"

#include "renderer/ProgressTimer.h"

namespace tesmo
{

ProgressFromTo* ProgressFromTo::create(float duration, float fromPercentage, float toPercentage)
{
    auto* progress = new ProgressFromTo();
    progress->initWithDuration(duration, fromPercentage, toPercentage);
    progress->autorelease();
    return progress;
}

bool ProgressFromTo::initWithDuration(float duration, float fromPercentage, float toPercentage)
{
    ActionInterval::initWithDuration(duration);
    _from = fromPercentage;
    _to = toPercentage;
    return true;
}

ProgressFromTo* ProgressFromTo::clone() const
{
    return create(_duration, _from, _to);
}

ProgressFromTo* ProgressFromTo::reverse() const
{
    return create(_duration, _to, _from);
}

void ProgressFromTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // Gives null for a node of another type, which update checks before each write.
    _timer = dynamic_cast<ProgressTimer*>(target);
}

void ProgressFromTo::update(float time)
{
    // From 20 to 80, progress 0.25 gives 35.
    if (_timer != nullptr && isRunningOnStartTarget())
        _timer->setPercentage(_from + (_to - _from) * time);
}

} // namespace tesmo
