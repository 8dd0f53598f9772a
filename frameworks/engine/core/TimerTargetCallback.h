#pragma once

#include "core/Timer.h"

#include <functional>
#include <string>

namespace tesmo
{

// What a scheduler calls back with the elapsed or delta seconds.
using SchedulerFunc = std::function<void(float)>;

// A timer that calls a function, known to its scheduler by the pair (target, key).
// The target is only an owner tag: it is never called or retained.
class TimerTargetCallback : public Timer
{
public:
    TimerTargetCallback() = default;

    bool initWithCallback(Scheduler* scheduler, const SchedulerFunc& callback, void* target,
                          const std::string& key, float seconds, unsigned int repeat, float delay);

    const SchedulerFunc& getCallback() const { return _callback; }
    const std::string& getKey() const { return _key; }
    void* getTarget() const { return _target; }

    // Calls the function with the seconds since the last firing.
    void trigger() override;
    // Unschedules this timer from its scheduler.
    void cancel() override;

private:
    void* _target = nullptr;
    SchedulerFunc _callback;
    std::string _key;
};

} // namespace tesmo
