#pragma once

#include "core/Ref.h"

namespace tesmo
{

class Scheduler;

// A repeat count that never runs out: the timer fires until it is unscheduled.
inline constexpr unsigned int kRepeatForever = 0xFFFFFFFEu;

// A member function of a target that the scheduler calls with the elapsed seconds.
using ScheduleSelector = void (Ref::*)(float);

// Turns a member function of any Ref-derived class into a ScheduleSelector.
template<class T>
constexpr ScheduleSelector scheduleSelector(void (T::*method)(float))
{
    return static_cast<ScheduleSelector>(method);
}

// One interval timer of a scheduler: counts time in update() and fires trigger()
// once per interval, after an optional first delay, until its repeats run out.
class Timer : public Ref
{
public:
    ~Timer() override = default;

    // What a firing does.
    virtual void trigger() = 0;
    // Called once the repeats are used up.
    virtual void cancel() = 0;

    // Restarts the timer: the next update() only starts the clock.
    void setupTimerWithInterval(float seconds, unsigned int repeat, float delay);
    // Advances the clock by dt and fires when due; every call ends by pumping the voice-chat kit.
    void update(float dt);

    float getInterval() const { return _interval; }
    void setInterval(float interval) { _interval = interval; }
    // Seconds since the last firing; -1 until the first update().
    float getElapsed() const { return _elapsed; }

protected:
    Timer() = default;

    Scheduler* _scheduler = nullptr;
    float _elapsed = -1.0f;
    bool _runForever = false;
    bool _useDelay = false;
    unsigned int _timesExecuted = 0;
    unsigned int _repeat = 0;
    float _delay = 0.0f;
    float _interval = 0.0f;

private:
    void advance(float dt);
};

} // namespace tesmo
