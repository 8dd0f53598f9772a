/*
 * Checks repeating timers on a loop whose clock is moved by hand: a timer is added to the loop,
 * gets a fire date, and fires in a pass once that date is reached. Late timers fire once, and an
 * idle loop keeps serving timers and the main thread queue.
 */
#include "platform/linux/RunLoopTimer.h"

#include "platform/FrameLoopFixture.h"
#include "platform/linux/MainThreadQueue.h"
#include "platform/linux/RunLoop.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

using tesmo::platform::RunLoop;
using tesmo::platform::RunLoopTimer;
using tesmo::testing::ManualFrameClock;

TEST(RunLoopTimer, FiresWhenDueThenEveryIntervalDroppingMissedTicks)
{
    ManualFrameClock clock;
    RunLoop loop;
    loop.setClock(&clock);
    std::vector<double> firings;
    auto timer =
        std::make_shared<RunLoopTimer>(loop.getClock(), 600.0, [&] { firings.push_back(clock.now()); });
    loop.addTimer(timer);
    EXPECT_TRUE(timer->isPaused());
    loop.runOnce();
    EXPECT_TRUE(firings.empty());

    // A date in the past makes the timer due at once. The second pass shows that it does not fire
    // again to catch up.
    timer->setFireDate(RunLoopTimer::kDistantPast);
    loop.runOnce();
    loop.runOnce();
    ASSERT_EQ(firings.size(), 1u);
    clock.advance(599.9);
    loop.runOnce();
    EXPECT_EQ(firings.size(), 1u);
    clock.advance(0.1);
    loop.runOnce();
    EXPECT_EQ(firings.size(), 2u);
    // Three intervals late: one firing, and the next one interval after it.
    clock.advance(1800.5);
    loop.runOnce();
    loop.runOnce();
    EXPECT_EQ(firings.size(), 3u);
    // Counting from the first firing at 0, the second came at 600 and this one at 2400.5. The next
    // is due at 3000.5, not on the old grid at 3000.
    EXPECT_DOUBLE_EQ(timer->getFireDate(), clock.now() + 600.0);

    timer->setFireDate(RunLoopTimer::kDistantFuture);
    clock.advance(6000);
    loop.runOnce();
    EXPECT_EQ(firings.size(), 3u);
}

TEST(RunLoopTimer, TheIdleLoopStillRunsTimersAndQueuedWork)
{
    ManualFrameClock clock;
    RunLoop loop;
    loop.setClock(&clock);
    int fired = 0;
    int queued = 0;
    auto timer =
        std::make_shared<RunLoopTimer>(loop.getClock(), 1.0,
                                       [&]
                                       {
                                           ++fired;
                                           tesmo::MainThreadQueue::getInstance().post([&] { ++queued; });
                                       });
    timer->setFireDate(clock.now() + 1.0);
    loop.addTimer(timer);
    // With one second between firings, 2.5 seconds hold those at 1 and 2; each posts one piece of
    // work, which must run before the loop returns.
    const double end = clock.now() + 2.5;
    loop.runUntil([&] { return clock.now() >= end; });
    EXPECT_EQ(fired, 2);
    EXPECT_EQ(queued, 2);

    loop.removeTimer(timer.get());
    EXPECT_FALSE(loop.hasTimer(timer.get()));
}

} // namespace
