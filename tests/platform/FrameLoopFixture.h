#pragma once

// A frame loop that runs on a clock the test steps by hand: the main run loop and the Director both
// read it, so display-link ticks and frame passes are checked without sleeping.

#include "core/Director.h"
#include "core/EventDispatcher.h"
#include "platform/ios/CCDirectorCaller.h"
#include "platform/linux/FrameClock.h"
#include "platform/linux/FrameDriver.h"
#include "platform/linux/RunLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace tesmo::testing
{

class ManualFrameClock : public platform::FrameClock
{
public:
    double now() const override { return _now; }
    void sleepUntil(double time) override { _now = std::max(_now, time); }
    void advance(double seconds) { _now += seconds; }

private:
    double _now = 1000.0;
};

class FrameLoopFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::RunLoop::main().setClock(&_clock);
        _director = Director::getInstance();
        _director->setClock(
            [this](timeval* now)
            {
                const double seconds = _clock.now();
                now->tv_sec = static_cast<time_t>(seconds);
                now->tv_usec = static_cast<suseconds_t>(std::lround((seconds - std::floor(seconds)) * 1e6));
                return true;
            });
        _director->startAnimation();
        // Every tick of a test then draws a frame, the first included.
        _director->setNextDeltaTimeZero(false);
        _dispatcherWasEnabled = _director->getEventDispatcher()->isEnabled();
        _director->getEventDispatcher()->setEnabled(true);
    }

    void TearDown() override
    {
        CCDirectorCaller::destroy();
        Director* director = Director::getInstance();
        director->getEventDispatcher()->setEnabled(_dispatcherWasEnabled);
        director->setClock({});
        platform::RunLoop::main().setClock(nullptr);
    }

    // Steps the clock one display refresh at a time, running the loop after each; returns how many
    // ticks fired.
    int runRefreshes(int refreshes)
    {
        int fired = 0;
        for (int refresh = 0; refresh < refreshes; ++refresh)
        {
            _clock.advance(platform::FrameDriver::kRefreshPeriod);
            fired += platform::RunLoop::main().runOnce();
        }
        return fired;
    }

    ManualFrameClock _clock;
    Director* _director = nullptr;
    bool _dispatcherWasEnabled = false;
};

} // namespace tesmo::testing
