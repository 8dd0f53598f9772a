/*
 * Drives the frame loop with a clock moved by hand, so ticks fall at exact times without real
 * waiting. A link takes its clock from the loop, is attached and then started; step() or
 * runUntil() makes it tick. The cases change links, sensor and clock at awkward moments and count
 * what still fires.
 */
#include "platform/linux/RunLoop.h"
#include "platform/FrameLoopFixture.h"
#include "platform/linux/Accelerometer.h"
#include "platform/linux/FrameDriver.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

using tesmo::platform::AccelerationSample;
using tesmo::platform::Accelerometer;
using tesmo::platform::FrameDriver;
using tesmo::platform::RunLoop;
using tesmo::testing::ManualFrameClock;

class RunLoopTest : public ::testing::Test
{
protected:
    std::shared_ptr<FrameDriver> makeLink(int refreshes)
    {
        auto link = std::make_shared<FrameDriver>(loop.getClock());
        link->setFrameInterval(refreshes);
        return link;
    }

    void step(int refreshes)
    {
        for (int i = 0; i < refreshes; ++i)
        {
            // The clock moves first, so a tick due at this refresh fires in the same pass.
            clock.advance(FrameDriver::kRefreshPeriod);
            loop.runOnce();
        }
    }

    // Declared before the loop, which holds a pointer to it, so that it is destroyed after the
    // loop.
    ManualFrameClock clock;
    RunLoop loop;

    void SetUp() override { loop.setClock(&clock); }
};

TEST_F(RunLoopTest, LinkMayDropItselfAndItsOwnerFromInsideItsTick)
{
    std::vector<int> ticks;
    auto owned = makeLink(1);
    FrameDriver* raw = owned.get();
    owned->setTickCallback(
        [&]
        {
            ticks.push_back(1);
            raw->invalidate();
            loop.removeDisplayLink(raw);
            owned.reset(); // the owner lets go; the loop still holds it while it fires
        });
    loop.addDisplayLink(owned);
    loop.addDisplayLink(owned); // attached once only
    owned->start();
    EXPECT_EQ(loop.getDisplayLinkCount(), 1u);
    step(3);
    EXPECT_EQ(ticks, std::vector<int>{1});
    EXPECT_EQ(loop.getDisplayLinkCount(), 0u);
}

TEST_F(RunLoopTest, LinkDroppedByAnEarlierTickOfThePassDoesNotFire)
{
    auto second = makeLink(1);
    int secondTicks = 0;
    second->setTickCallback([&] { ++secondTicks; });
    auto first = makeLink(1);
    // The first link is attached earlier and so fires earlier; both are due in the same pass, yet
    // the second must stay silent.
    first->setTickCallback([&] { loop.removeDisplayLink(second.get()); });
    loop.addDisplayLink(first);
    loop.addDisplayLink(second);
    first->start();
    second->start();
    step(2);
    EXPECT_EQ(secondTicks, 0);
}

TEST_F(RunLoopTest, AccelerometerIsPolledOnTicksAndWhileNoLinkRuns)
{
    Accelerometer accelerometer;
    std::vector<double> delivered;
    accelerometer.setHandler([&](const AccelerationSample& sample) { delivered.push_back(sample.x); });
    accelerometer.setEnabled(true);
    auto link = makeLink(2);
    loop.addDisplayLink(link);
    // Set after the link was attached: it still reaches the link.
    loop.setAccelerometer(&accelerometer);
    link->start();

    accelerometer.pushSample({0.5, 0, 0, 0});
    // With an interval of 2 the first refresh brings no tick, so the sample waits for the second.
    step(1);
    EXPECT_TRUE(delivered.empty()); // no tick yet
    step(1);
    EXPECT_EQ(delivered, std::vector<double>{0.5});

    link->stop();
    accelerometer.pushSample({0.25, 0, 0, 0});
    int rounds = 0;
    // The condition turns true at its third asking. The link is stopped, so the loop itself must
    // poll the sensor.
    loop.runUntil([&] { return rounds++ == 2; });
    EXPECT_EQ(delivered, (std::vector<double>{0.5, 0.25}));
    // The sensor is local and goes before the fixture's loop, so it is detached here.
    loop.setAccelerometer(nullptr);
}

TEST_F(RunLoopTest, RunUntilSleepsToTheNextTick)
{
    auto link = makeLink(15);
    int ticks = 0;
    link->setTickCallback([&] { ++ticks; });
    loop.addDisplayLink(link);
    link->start();
    const double start = clock.now();
    loop.runUntil([&] { return ticks == 2; });
    // Two ticks of 15 refreshes make 30 refreshes, half a second at 60 a second.
    EXPECT_NEAR(clock.now() - start, 0.5, 1e-6);
}

TEST_F(RunLoopTest, InjectedClockReachesLinksMadeBeforeIt)
{
    auto link = makeLink(1);
    loop.addDisplayLink(link);
    ManualFrameClock later;
    later.advance(500.0);
    loop.setClock(&later);
    link->start();
    EXPECT_NEAR(link->getNextTickTime(), later.now() + FrameDriver::kRefreshPeriod, 1e-9);
    // The other clock is local too, so the loop gets the fixture's clock back before it goes.
    loop.setClock(&clock);
}

} // namespace
