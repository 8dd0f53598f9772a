/*
 * Steps a timer by hand through fixed time slices and records at which updates it fires and
 * cancels. Each update also pumps the voice kit's main loop, whatever the timer itself does.
 */
#include "core/Timer.h"

#include "platform/linux/GotyeAPI.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using tesmo::kRepeatForever;

// Records its firings (by update number) and cancels.
class ProbeTimer : public tesmo::Timer
{
public:
    void trigger() override
    {
        fired.push_back(updates);
        elapsedAtFiring.push_back(getElapsed());
    }
    // Only records, so a finished timer that keeps being updated cancels again each time.
    void cancel() override { cancelled.push_back(updates); }

    int updates = 0;
    std::vector<int> fired;
    std::vector<float> elapsedAtFiring;
    std::vector<int> cancelled;
};

struct TimerCase
{
    const char* name;
    float interval;
    // Counts the firings after the first, so 2 gives three in all and 0 gives one.
    unsigned int repeat;
    // Time before the first firing; with 0 the first firing waits for the interval instead.
    float delay;
    float dt;
    int updates;
    std::vector<int> fired;     // update numbers, from 1
    std::vector<int> cancelled; // update numbers
};

TEST(Timer, FiresAndCancelsOnSchedule)
{
    // In "delay then twice", update 1 starts the clock at 0, update 3 reaches the delay of 1.0 and
    // fires, and updates 5 and 7 each complete another interval. The third firing uses up the
    // repeats, so update 7 cancels as well.
    const std::vector<TimerCase> cases = {
        // The first update only starts the clock.
        {"every frame", 0.0f, kRepeatForever, 0.0f, 0.1f, 4, {2, 3, 4}, {}},
        {"delay then twice", 1.0f, 2, 1.0f, 0.5f, 8, {3, 5, 7}, {7, 8}},
        {"no repeat", 0.5f, 0, 0.0f, 0.5f, 2, {2}, {2}},
        // At most one firing per update; the excess is dropped.
        {"large steps", 1.0f, kRepeatForever, 0.0f, 2.5f, 4, {2, 3, 4}, {}},
        {"forever after a delay", 0.5f, kRepeatForever, 1.0f, 0.5f, 6, {3, 4, 5, 6}, {}},
        {"not yet due", 2.0f, kRepeatForever, 0.0f, 0.5f, 4, {}, {}},
    };
    for (const TimerCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* timer = new ProbeTimer();
        timer->setupTimerWithInterval(c.interval, c.repeat, c.delay);
        for (int i = 1; i <= c.updates; ++i)
        {
            // Set before update(), because the callbacks read it while that call runs.
            timer->updates = i;
            timer->update(c.dt);
        }
        EXPECT_EQ(timer->fired, c.fired);
        EXPECT_EQ(timer->cancelled, c.cancelled);
        timer->release();
    }
}

TEST(Timer, ADelayedFiringKeepsTheTimeBeyondTheDelay)
{
    auto* timer = new ProbeTimer();
    timer->setupTimerWithInterval(1.0f, kRepeatForever, 0.5f);
    timer->update(0.0f);
    // Passes the 0.5 delay by 0.25. The callback still sees the full 0.75; the delay is subtracted
    // afterwards and the rest counts towards the next interval.
    timer->update(0.75f);
    ASSERT_EQ(timer->elapsedAtFiring.size(), 1u);
    EXPECT_FLOAT_EQ(timer->elapsedAtFiring[0], 0.75f);
    EXPECT_FLOAT_EQ(timer->getElapsed(), 0.25f);
    timer->release();
}

TEST(Timer, EveryUpdatePumpsTheVoiceKitOnce)
{
    gotyeapi::GotyeAPI* kit = gotyeapi::GotyeAPI::getInstance();
    auto* timer = new ProbeTimer();
    timer->setupTimerWithInterval(1.0f, 0, 0.0f);

    // Starting, waiting, firing and cancelling each pump exactly once.
    const float steps[] = {0.0f, 0.5f, 0.5f, 0.5f};
    for (float dt : steps)
    {
        // The kit is a process-wide singleton, so only the difference in its count means anything.
        const uint64_t before = kit->getMainLoopCount();
        timer->update(dt);
        EXPECT_EQ(kit->getMainLoopCount(), before + 1);
    }
    EXPECT_EQ(timer->fired.size(), 1u);
    EXPECT_FALSE(timer->cancelled.empty());
    timer->release();
}

TEST(Timer, SetupRestartsTheClock)
{
    auto* timer = new ProbeTimer();
    timer->setupTimerWithInterval(0.0f, kRepeatForever, 0.0f);
    timer->update(0.1f);
    timer->update(0.1f);
    ASSERT_EQ(timer->fired.size(), 1u);

    timer->setupTimerWithInterval(0.0f, kRepeatForever, 0.0f);
    // -1 marks a clock that hasn't started. The next update only starts it, so even a zero
    // interval doesn't fire there and the count stays at 1.
    EXPECT_EQ(timer->getElapsed(), -1.0f);
    timer->update(0.1f);
    EXPECT_EQ(timer->fired.size(), 1u);
    timer->release();
}

} // namespace
