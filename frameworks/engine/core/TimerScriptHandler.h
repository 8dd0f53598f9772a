#pragma once

#include "core/Timer.h"

namespace tesmo
{

// A timer whose firings go to a script function as schedule events. It never
// cancels itself: a script timer runs until it is unscheduled.
class TimerScriptHandler : public Timer
{
public:
    TimerScriptHandler() = default;

    // Fires every interval, forever, with no first delay.
    bool initWithScriptHandler(int handler, float seconds);

    int getScriptHandler() const { return _scriptHandler; }

    // Sends the installed script engine a schedule event with the handler and the elapsed seconds.
    void trigger() override;
    void cancel() override {}

private:
    int _scriptHandler = 0;
};

} // namespace tesmo
