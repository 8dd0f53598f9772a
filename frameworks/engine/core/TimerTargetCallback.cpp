/*
 * Binds a stored function to the base timer's firings and asks the scheduler to drop the timer
 * once its repeats run out.
 */
#include "core/TimerTargetCallback.h"

#include "core/Scheduler.h"

namespace tesmo
{

bool TimerTargetCallback::initWithCallback(Scheduler* scheduler, const SchedulerFunc& callback, void* target,
                                           const std::string& key, float seconds, unsigned int repeat,
                                           float delay)
{
    _scheduler = scheduler;
    _target = target;
    _callback = callback;
    _key = key;
    setupTimerWithInterval(seconds, repeat, delay);
    return true;
}

void TimerTargetCallback::trigger()
{
    // Calling an empty std::function would throw, so an empty one is skipped.
    if (_callback)
        _callback(_elapsed);
}

void TimerTargetCallback::cancel()
{
    if (_scheduler != nullptr)
        _scheduler->unschedule(_key, _target);
}

} // namespace tesmo
