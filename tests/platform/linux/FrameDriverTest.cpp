/*
 * Drives FrameDriver by hand and checks on which display refreshes it ticks. Most tests advance a
 * manual clock and poll, so the expected refresh numbers are exact and no real time passes; one
 * test runs on the steady clock. A tick calls the callback, pumps the events and hands out
 * accelerometer readings, and each of these is watched separately. The clock, pump and
 * accelerometer belong to the test and are declared before the driver, so they outlive it.
 */
#include "platform/linux/FrameDriver.h"
#include "platform/linux/Accelerometer.h"
#include "platform/linux/EventPump.h"
#include "platform/linux/FrameClock.h"
#include "platform/linux/SteadyFrameClock.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{

using tesmo::platform::FrameDriver;
using tesmo::platform::PlatformEvent;

// Time moves only when told to. Sleeping jumps straight to the deadline, so waiting costs nothing,
// and the maximum keeps a deadline already past from turning the clock back.
class ManualClock : public tesmo::platform::FrameClock
{
public:
    double now() const override { return now_; }
    void sleepUntil(double time) override { now_ = std::max(now_, time); }
    void advance(double seconds) { now_ += seconds; }

private:
    double now_ = 100.0;
};

// Steps the clock one display refresh at a time and polls after each; returns the
// refresh numbers (1-based) at which the driver ticked.
std::vector<int> ticksOverRefreshes(FrameDriver& driver, ManualClock& clock, int refreshes)
{
    std::vector<int> ticks;
    for (int refresh = 1; refresh <= refreshes; ++refresh)
    {
        clock.advance(FrameDriver::kRefreshPeriod);
        if (driver.poll())
            ticks.push_back(refresh);
    }
    return ticks;
}

TEST(FrameDriver, IntervalInSecondsBecomesWholeRefreshes)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Seconds are counted in sixtieths: 0.25 gives 15 and 0.1 gives 6. A 120th is half a refresh
    // and is raised to 1, as are zero, negative values and NaN, while a huge value stops at the
    // maximum.
    const std::pair<double, int> cases[] = {
        {1.0 / 30.0, 2}, {1.0 / 60.0, 1},  {0.25, 15},
        {0.1, 6},        {1.0 / 120.0, 1}, {0.0, 1},
        {-1.0, 1},       {nan, 1},         {1e12, FrameDriver::kMaxFrameInterval}};
    for (auto [seconds, refreshes] : cases)
        EXPECT_EQ(FrameDriver::frameIntervalForSeconds(seconds), refreshes) << seconds;
}

TEST(FrameDriver, TicksEveryIntervalOfRefreshes)
{
    for (auto [seconds, refreshes] : {std::pair{1.0 / 30.0, 2}, {1.0 / 60.0, 1}, {0.25, 15}})
    {
        ManualClock clock;
        FrameDriver driver(clock);
        int calls = 0;
        driver.setTickCallback([&] { ++calls; });
        // Setting the interval in seconds also starts the driver, which is why no start call
        // follows.
        driver.setAnimationInterval(seconds);
        EXPECT_TRUE(driver.isRunning());
        EXPECT_EQ(driver.getFrameInterval(), refreshes);

        // An interval of 2 ticks 30 times in 60 refreshes, at 2, 4 and so on up to 60; an interval
        // of 15 ticks at 15, 30, 45 and 60.
        std::vector<int> ticks = ticksOverRefreshes(driver, clock, 60);
        ASSERT_EQ(ticks.size(), static_cast<std::size_t>(60 / refreshes)) << seconds;
        for (std::size_t i = 0; i < ticks.size(); ++i)
            EXPECT_EQ(ticks[i], static_cast<int>(i + 1) * refreshes) << seconds;
        EXPECT_EQ(calls, static_cast<int>(ticks.size()));
    }
}

TEST(FrameDriver, StartingTwiceLeavesOneLink)
{
    ManualClock clock;
    FrameDriver driver(clock);
    driver.setFrameInterval(2);
    driver.start();
    driver.start();
    EXPECT_EQ(ticksOverRefreshes(driver, clock, 60).size(), 30u);
}

TEST(FrameDriver, StopsUntilStartedOrGivenAnInterval)
{
    ManualClock clock;
    FrameDriver driver(clock);
    int calls = 0;
    driver.setTickCallback([&] { ++calls; });
    EXPECT_FALSE(driver.isRunning());
    EXPECT_TRUE(ticksOverRefreshes(driver, clock, 10).empty());

    driver.start();
    // No interval has been set yet, so three refreshes giving three calls show that the default is
    // one refresh.
    ticksOverRefreshes(driver, clock, 3);
    driver.stop();
    EXPECT_TRUE(ticksOverRefreshes(driver, clock, 10).empty());
    EXPECT_EQ(calls, 3);

    driver.setAnimationInterval(1.0 / 30.0);
    // Ticks are counted from the restart, so the refreshes that passed while stopped bring none
    // forward.
    EXPECT_EQ(ticksOverRefreshes(driver, clock, 4), (std::vector<int>{2, 4}));
}

TEST(FrameDriver, DropsTicksMissedWhileNobodyPolled)
{
    ManualClock clock;
    FrameDriver driver(clock);
    driver.setFrameInterval(2);
    driver.start();
    double start = clock.now();
    // One second covers 30 intervals of two refreshes. The first poll ticks once for all of them
    // and the second finds nothing due.
    clock.advance(1.0);
    EXPECT_TRUE(driver.poll());
    EXPECT_FALSE(driver.poll());
    EXPECT_EQ(driver.getTickCount(), 1u);
    // The next tick stays on the refresh grid of the link.
    double next = (driver.getNextTickTime() - start) / (2 * FrameDriver::kRefreshPeriod);
    // A whole quotient puts the next tick a multiple of two refreshes after the start, not two
    // refreshes after the late poll.
    EXPECT_NEAR(next, std::round(next), 1e-6);
    EXPECT_GT(driver.getNextTickTime(), clock.now());
}

TEST(FrameDriver, CallbackMayChangeTheIntervalOrInvalidate)
{
    ManualClock clock;
    FrameDriver driver(clock);
    int calls = 0;
    driver.setTickCallback(
        [&]
        {
            ++calls;
            if (calls == 1)
                driver.setAnimationInterval(0.25); // as pausing the director does
            else
                driver.invalidate();
        });
    driver.setAnimationInterval(1.0 / 60.0);
    // The tick at refresh 1 stretches the interval to 15, so the next comes at 1 + 15 = 16. There
    // the callback invalidates the driver, and the remaining 24 refreshes pass without a tick.
    EXPECT_EQ(ticksOverRefreshes(driver, clock, 40), (std::vector<int>{1, 16}));
    EXPECT_FALSE(driver.isRunning());
    // Invalidating also forgot the callback.
    driver.setFrameInterval(1);
    driver.start();
    EXPECT_EQ(ticksOverRefreshes(driver, clock, 2).size(), 2u);
    EXPECT_EQ(calls, 2);
}

// A failed ASSERT leaves only this helper, so the calling test carries on after it.
void pushQuit()
{
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
}

TEST(FrameDriver, PumpsEventsOnEveryTickAndWhileStopped)
{
    ManualClock clock;
    tesmo::platform::EventPump pump;
    ASSERT_TRUE(pump.isReady());
    // Events left over from start-up are taken out first, because the counts below must be exact.
    pump.pump();
    pump.takeEvents();

    FrameDriver driver(clock);
    driver.setEventPump(&pump);
    driver.start();
    pushQuit();
    clock.advance(FrameDriver::kRefreshPeriod);
    ASSERT_TRUE(driver.poll());
    ASSERT_EQ(pump.getQueuedCount(), 1u);
    // Taking the event empties the pump again, so the count at the end can only come from the
    // second quit.
    EXPECT_EQ(pump.pollEvent()->type, PlatformEvent::Type::Quit);

    driver.stop();
    pushQuit();
    int passes = 0;
    // The pass counter ends the loop at the sixth look without an event, so the test finishes even
    // if a stopped driver does not pump.
    driver.runUntil([&] { return pump.getQueuedCount() > 0 || ++passes > 5; });
    EXPECT_EQ(pump.getQueuedCount(), 1u);
    EXPECT_EQ(driver.getTickCount(), 1u);
}

TEST(FrameDriver, RunsOnTheRealClock)
{
    tesmo::platform::SteadyFrameClock clock;
    FrameDriver driver(clock);
    int calls = 0;
    driver.setTickCallback([&] { ++calls; });
    driver.setFrameInterval(1);
    driver.start();
    double start = clock.now();
    driver.runUntil([&] { return calls == 3; });
    // The start time is read just after the driver was started, so the measured span may fall a
    // little short of three periods; the millisecond allows for that.
    EXPECT_GE(clock.now() - start, 3 * FrameDriver::kRefreshPeriod - 1e-3);
}

TEST(FrameDriver, HandsOutAccelerometerReadingsOnTicks)
{
    ManualClock clock;
    tesmo::platform::Accelerometer accelerometer;
    std::vector<double> xs;
    accelerometer.setHandler([&](const tesmo::platform::AccelerationSample& sample)
                             { xs.push_back(sample.x); });
    accelerometer.setEnabled(true);
    FrameDriver driver(clock);
    driver.setAccelerometer(&accelerometer);
    driver.start();
    accelerometer.pushSample({0.5, 0.0, -1.0, clock.now()});
    ticksOverRefreshes(driver, clock, 2);
    // Two ticks but one reading: the first tick hands the sample out and the second does not
    // repeat it.
    EXPECT_EQ(xs, (std::vector<double>{0.5}));
}

} // namespace
