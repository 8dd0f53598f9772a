/*
 * Drives actions by hand with step() and checks the progress the probe actions record, along with
 * done state, duration and hold on the target. The first step of an interval after
 * startWithTarget() only starts the clock: its time is dropped and progress is 0, unless the
 * duration is exactly 0. From then on progress is elapsed time over duration, kept between 0 and
 * 1.
 */
#include "actions/ActionInterval.h"

#include "actions/ActionProbes.h"
#include "core/AutoreleasePool.h"

#include "support/TrackedRef.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

namespace
{

using tesmo::test::asNode;
using tesmo::test::ProbeInstant;
using tesmo::test::ProbeInterval;
using tesmo::test::TrackedRef;

class ActionBaseTest : public testing::Test
{
protected:
    // The node outlives the pool, whose actions may still hold it.
    TrackedRef node{"node"};
    // Members are destroyed in reverse order of declaration, so the pool goes first; it must stay
    // below `node`.
    tesmo::AutoreleasePool pool{"action test"};
};

TEST_F(ActionBaseTest, IntervalStepsTurnTimeIntoClampedProgress)
{
    struct Case
    {
        const char* name;
        float duration;
        std::vector<float> dts;
        std::vector<float> progress;
        std::vector<bool> doneAfter;
    };
    // In the first row the elapsed times are 0, 0.5, 1, 1.5 and 2, hence progress 0.25 at the
    // second step. Duration 0 needs two steps, because the initialiser raises it to FLT_EPSILON.
    // In the last row 0.5 - 1 falls below 0 and is clamped.
    const std::vector<Case> cases = {
        {"duration 2 in steps of 0.5",
         2.0f,
         {0.5f, 0.5f, 0.5f, 0.5f, 0.5f},
         {0.0f, 0.25f, 0.5f, 0.75f, 1.0f},
         {false, false, false, false, true}},
        {"a first step beyond the duration", 1.0f, {5.0f}, {0.0f}, {false}},
        {"duration 0", 0.0f, {0.1f, 0.1f}, {0.0f, 1.0f}, {false, true}},
        {"a negative duration counts as none: its end at the first step", -1.0f, {0.1f}, {1.0f}, {true}},
        {"time running backwards", 1.0f, {0.0f, 0.5f, -1.0f}, {0.0f, 0.5f, 0.0f}, {false, false, false}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ProbeInterval* action = ProbeInterval::create(c.duration);
        action->startWithTarget(asNode(&node));
        std::vector<bool> doneAfter;
        for (float dt : c.dts)
        {
            action->step(dt);
            doneAfter.push_back(action->isDone());
        }
        ASSERT_EQ(action->progress.size(), c.progress.size());
        for (size_t i = 0; i < c.progress.size(); ++i)
            EXPECT_FLOAT_EQ(action->progress[i], c.progress[i]) << "step " << i;
        EXPECT_EQ(doneAfter, c.doneAfter);
    }
}

TEST_F(ActionBaseTest, ADurationOfZeroIsRaisedOnlyByTheInitialiser)
{
    ProbeInterval* action = ProbeInterval::create(0.0f);
    EXPECT_EQ(action->getDuration(), FLT_EPSILON);

    // The setter keeps an exact 0, so the first step already gives progress 1 and ends the action,
    // where a duration of FLT_EPSILON would need a second step.
    action->setDuration(0.0f);
    EXPECT_EQ(action->getDuration(), 0.0f);
    action->startWithTarget(asNode(&node));
    action->step(0.1f);
    EXPECT_TRUE(action->isDone());
    EXPECT_EQ(action->progress, (std::vector<float>{1.0f}));
    EXPECT_EQ(ProbeInterval::create(-2.0f)->getDuration(), 0.0f);
}

TEST_F(ActionBaseTest, StartingAgainRestartsTheClock)
{
    ProbeInterval* action = ProbeInterval::create(1.0f);
    action->startWithTarget(asNode(&node));
    action->step(0.0f);
    action->step(1.0f);
    ASSERT_TRUE(action->isDone());

    action->startWithTarget(asNode(&node));
    EXPECT_FALSE(action->isDone());
    EXPECT_EQ(action->getElapsed(), 0.0f);
    // The first step after a restart drops its 0.5 again, so progress is 0 and not 0.5.
    action->step(0.5f);
    EXPECT_EQ(action->progress.back(), 0.0f);
}

TEST_F(ActionBaseTest, AnInstantActionCompletesOnItsFirstStep)
{
    ProbeInstant* action = ProbeInstant::create();
    EXPECT_TRUE(action->isDone());
    action->startWithTarget(asNode(&node));
    action->step(123.0f);
    EXPECT_EQ(action->progress, std::vector<float>{1.0f});
    EXPECT_EQ(action->getDuration(), 0.0f);
}

TEST_F(ActionBaseTest, TheTargetsAreHeldFromStartToStop)
{
    ProbeInterval* action = ProbeInterval::create(1.0f);
    EXPECT_EQ(action->getTarget(), nullptr);
    EXPECT_EQ(action->getOriginalTarget(), nullptr);
    const unsigned int count = node.getReferenceCount();
    action->startWithTarget(asNode(&node));
    EXPECT_EQ(action->getTarget(), asNode(&node));
    EXPECT_EQ(action->getOriginalTarget(), asNode(&node));
    // Only more than before is required; the exact number of references held is left open.
    EXPECT_GT(node.getReferenceCount(), count);
    action->stop();
    EXPECT_EQ(action->getTarget(), nullptr);
    EXPECT_EQ(action->getOriginalTarget(), nullptr);
    EXPECT_EQ(node.getReferenceCount(), count);
    // Destroyed while running, it lets go too.
    action->retain();
    action->startWithTarget(asNode(&node));
    // Drops the pool's reference, leaving the one from retain() above. The release() that follows
    // then destroys the action while it still runs, without stop().
    pool.clear();
    action->release();
    EXPECT_EQ(node.getReferenceCount(), count);
}

TEST_F(ActionBaseTest, DescriptionNamesTheTagWithoutAClosingBracket)
{
    ProbeInterval* action = ProbeInterval::create(1.0f);
    EXPECT_EQ(action->getTag(), tesmo::Action::INVALID_TAG);
    EXPECT_EQ(action->description(), "<Action | Tag = -1");
    action->setTag(3);
    EXPECT_EQ(action->description(), "<Action | Tag = 3");
}

TEST_F(ActionBaseTest, AmplitudeRateIsAlwaysZero)
{
    ProbeInterval* action = ProbeInterval::create(1.0f);
    // The setter has no visible effect: the getter still returns 0 after 4 was set.
    action->setAmplitudeRate(4.0f);
    EXPECT_EQ(action->getAmplitudeRate(), 0.0f);
}

} // namespace
