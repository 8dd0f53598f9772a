/*
 * Checks actions that move a progress timer's percentage over time, either from the value it shows
 * at the start or between two fixed values. Each test makes timers with timerAt(), runs an action
 * on them through play() or by hand, and reads the percentage back. The last test covers targets
 * the action must leave alone and progress beyond 0 to 1.
 */
#include "actions/ProgressFromTo.h"
#include "actions/ProgressTo.h"

#include "actions/ActionTestSupport.h"
#include "renderer/ProgressTimer.h"

#include <gtest/gtest.h>

namespace tesmo::test
{
namespace
{

using ProgressActionsTest = NodeActionTest;

// The timer gets no sprite, as only its percentage matters here.
ProgressTimer* timerAt(float percentage)
{
    ProgressTimer* timer = ProgressTimer::create(nullptr);
    timer->setPercentage(percentage);
    return timer;
}

TEST_F(ProgressActionsTest, ProgressToRunsFromWhereTheTimerStands)
{
    ProgressTimer* timer = timerAt(40.0f);
    ProgressTo* progress = ProgressTo::create(1.0f, 100.0f);
    play(progress, timer, {0.0f, 0.5f});
    // Halfway from 40 to 100 is 40 + 0.5 * 60 = 70.
    EXPECT_EQ(timer->getPercentage(), 70.0f);
    progress->step(0.5f);
    EXPECT_EQ(timer->getPercentage(), 100.0f);
    // The action knows only its destination, so it has no reverse to offer.
    EXPECT_EQ(progress->reverse(), nullptr);

    // Each start reads the timer again.
    timer->setPercentage(80.0f);
    play(progress->clone(), timer, {0.0f, 0.5f});
    // Halfway from 80 to 100; the clone kept both the duration and the destination.
    EXPECT_EQ(timer->getPercentage(), 90.0f);
}

TEST_F(ProgressActionsTest, ProgressFromToRunsBetweenItsOwnValues)
{
    ProgressTimer* timer = timerAt(40.0f);
    ProgressFromTo* progress = ProgressFromTo::create(1.0f, 0.0f, 100.0f);
    // The timer's own 40 is overwritten by the first step, at progress 0.
    play(progress, timer, {0.0f});
    EXPECT_EQ(timer->getPercentage(), 0.0f);
    progress->step(0.5f);
    EXPECT_EQ(timer->getPercentage(), 50.0f);

    // The ends swap and the duration stays: 90 down to 10 over 2 s, so 50 after one second.
    ProgressFromTo* reversed = ProgressFromTo::create(2.0f, 10.0f, 90.0f)->reverse();
    EXPECT_EQ(reversed->getDuration(), 2.0f);
    play(reversed, timer, {0.0f});
    EXPECT_EQ(timer->getPercentage(), 90.0f);
    reversed->step(1.0f);
    EXPECT_EQ(timer->getPercentage(), 50.0f);
    reversed->step(1.0f);
    EXPECT_EQ(timer->getPercentage(), 10.0f);
    EXPECT_TRUE(reversed->isDone());
}

TEST_F(ProgressActionsTest, OnAnythingButAStartedTimerTheyChangeNothing)
{
    // A node that is no timer: the action runs its duration.
    ProgressTo* onNode = ProgressTo::create(1.0f, 100.0f);
    play(onNode, node, {0.0f, 0.5f});
    EXPECT_FALSE(onNode->isDone());
    onNode->step(0.5f);
    EXPECT_TRUE(onNode->isDone());

    // A timer set without a start, also after the action ran on another timer.
    ProgressTimer* ran = timerAt(10.0f);
    ProgressTimer* other = timerAt(20.0f);
    ProgressFromTo* fromTo = ProgressFromTo::create(1.0f, 0.0f, 100.0f);
    // setTarget alone is not a start, so the update that follows must leave the timer at 20.
    fromTo->setTarget(other);
    fromTo->update(0.5f);
    play(fromTo, ran, {0.0f, 1.0f});
    // The earlier run has ended at 100 on the other timer; its state must not carry over to this
    // one.
    fromTo->setTarget(other);
    fromTo->update(0.5f);
    fromTo->step(0.1f);
    EXPECT_EQ(other->getPercentage(), 20.0f);
    EXPECT_EQ(ran->getPercentage(), 100.0f);

    // Eases and composites hand values past the ends; the timer keeps to 0..100.
    ProgressTimer* timer = timerAt(50.0f);
    ProgressFromTo* past = ProgressFromTo::create(1.0f, 0.0f, 100.0f);
    past->startWithTarget(timer);
    // Unclamped, these two updates would give 150 and -50.
    past->update(1.5f);
    EXPECT_EQ(timer->getPercentage(), 100.0f);
    past->update(-0.5f);
    EXPECT_EQ(timer->getPercentage(), 0.0f);
}

} // namespace
} // namespace tesmo::test
