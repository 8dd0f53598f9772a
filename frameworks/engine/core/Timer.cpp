#include "core/Timer.h"

#include "platform/linux/GotyeAPI.h"

namespace tesmo
{

void Timer::setupTimerWithInterval(float seconds, unsigned int repeat, float delay)
{
    _elapsed = -1.0f;
    _interval = seconds;
    _delay = delay;
    _useDelay = _delay > 0.0f;
    _repeat = repeat;
    _runForever = _repeat == kRepeatForever;
}

void Timer::update(float dt)
{
    advance(dt);
    // The kit does its work only when pumped, so every timer pass pumps it.
    gotyeapi::GotyeAPI::getInstance()->mainLoop();
}

void Timer::advance(float dt)
{
    if (_elapsed == -1.0f)
    {
        _elapsed = 0.0f;
        _timesExecuted = 0;
        return;
    }

    _elapsed += dt;
    if (_runForever && !_useDelay)
    {
        if (_elapsed >= _interval)
        {
            trigger();
            _elapsed = 0.0f; // at most one firing per frame; the excess is dropped
        }
        return;
    }

    if (_useDelay)
    {
        if (_elapsed >= _delay)
        {
            trigger();
            _elapsed -= _delay;
            ++_timesExecuted;
            _useDelay = false;
        }
    }
    else if (_elapsed >= _interval)
    {
        trigger();
        _elapsed = 0.0f;
        ++_timesExecuted;
    }

    if (!_runForever && _timesExecuted > _repeat)
        cancel();
}

} // namespace tesmo
