/*
 * Turns timer firings into member function calls on a target and unschedules that pair once the
 * repeats run out.
 */
#include "core/TimerTargetSelector.h"

#include "core/Scheduler.h"

namespace tesmo
{

bool TimerTargetSelector::initWithSelector(Scheduler* scheduler, ScheduleSelector selector, Ref* target,
                                           float seconds, unsigned int repeat, float delay)
{
    _scheduler = scheduler;
    _target = target;
    _selector = selector;
    setupTimerWithInterval(seconds, repeat, delay);
    return true;
}

void TimerTargetSelector::trigger()
{
    // Calling through a null object or member pointer is undefined behavior, hence both tests.
    if (_target != nullptr && _selector != nullptr)
        (_target->*_selector)(_elapsed);
}

void TimerTargetSelector::cancel()
{
    if (_scheduler != nullptr)
        _scheduler->unschedule(_selector, _target);
}

} // namespace tesmo
