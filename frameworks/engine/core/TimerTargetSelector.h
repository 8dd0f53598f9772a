#pragma once

#include "core/Timer.h"

namespace tesmo
{

// A timer that calls a member function of its target. The target is not retained.
class TimerTargetSelector : public Timer
{
public:
    TimerTargetSelector() = default;

    bool initWithSelector(Scheduler* scheduler, ScheduleSelector selector, Ref* target, float seconds,
                          unsigned int repeat, float delay);

    ScheduleSelector getSelector() const { return _selector; }
    Ref* getTarget() const { return _target; }

    // Calls the selector with the seconds since the last firing.
    void trigger() override;
    // Unschedules this timer from its scheduler.
    void cancel() override;

private:
    Ref* _target = nullptr;
    ScheduleSelector _selector = nullptr;
};

} // namespace tesmo
