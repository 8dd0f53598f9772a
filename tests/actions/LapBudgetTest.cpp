// Repeats whose runs take no time finish at most LapBudget::kLapsPerStep runs in one step of the
// action the manager runs; the rest run in the next steps, and the total stays exact, also where
// the repeat lies inside a sequence, a spawn or another repeat.

#include "actions/ActionManager.h"
#include "actions/CallFunc.h"
#include "actions/DelayTime.h"
#include "actions/LapBudget.h"
#include "actions/Repeat.h"
#include "actions/Sequence.h"
#include "actions/Spawn.h"

#include "actions/ActionTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tesmo::test
{
namespace lap_budget
{
namespace
{

constexpr unsigned int kBound = LapBudget::kLapsPerStep;
constexpr char kLogLine[] = "Repeat: more than 10000 runs in one frame";

class LapBudgetTest : public NodeActionTest
{
protected:
    void SetUp() override
    {
        NodeActionTest::SetUp();
        manager = new ActionManager();
    }

    void TearDown() override
    {
        manager->release();
        NodeActionTest::TearDown();
    }

    CallFunc* counting(unsigned int* calls)
    {
        return CallFunc::create([calls] { ++*calls; });
    }

    // Runs the action on the node and gives the calls of each frame, the action's first (which
    // reports progress 0) included, until the action is done or after `frames` frames.
    std::vector<unsigned int> callsPerFrame(Action* action, unsigned int* calls, int frames = 8)
    {
        manager->addAction(action, node, false);
        std::vector<unsigned int> perFrame;
        for (int frame = 0; frame < frames && manager->getNumberOfRunningActionsInTarget(node) > 0; ++frame)
        {
            const unsigned int before = *calls;
            manager->update(1.0f / 60.0f);
            perFrame.push_back(*calls - before);
        }
        return perFrame;
    }

    ActionManager* manager = nullptr;
};

struct BoundCase
{
    unsigned int laps;
    std::vector<unsigned int> perFrame;
    bool logged;
};

// A repeat of an instant action runs one time fewer than its count, all at the first progress past
// 0: the second frame.
TEST_F(LapBudgetTest, RunsBeyondTheBoundWaitForTheNextFrame)
{
    const BoundCase cases[] = {
        {kBound - 1, {0, kBound - 1}, false},
        {kBound, {0, kBound}, false},
        {kBound + 1, {0, kBound, 1}, true},
    };
    for (const BoundCase& current : cases)
    {
        SCOPED_TRACE(current.laps);
        unsigned int calls = 0;
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(callsPerFrame(Repeat::create(counting(&calls), current.laps + 1), &calls), current.perFrame);
        const std::string output = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(output.find(kLogLine) != std::string::npos, current.logged) << output;
        EXPECT_EQ(calls, current.laps);
    }
}

// Runs of a sequence lasting 1e-30 s: the bound each frame, the rest after, one log line.
TEST_F(LapBudgetTest, RunsOfNoTimeCarryOnOverFramesToTheExactCount)
{
    unsigned int calls = 0;
    auto* run = Sequence::createWithTwoActions(DelayTime::create(1e-30f), counting(&calls));
    ::testing::internal::CaptureStdout();
    const std::vector<unsigned int> perFrame = callsPerFrame(Repeat::create(run, 2 * kBound + 5), &calls);
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(perFrame, (std::vector<unsigned int>{0, kBound, kBound, 5}));
    EXPECT_EQ(calls, 2 * kBound + 5);
    const size_t first = output.find(kLogLine);
    EXPECT_NE(first, std::string::npos) << output;
    EXPECT_EQ(output.find(kLogLine, first + 1), std::string::npos) << "one line, the first time";
}

// The outer repeat's runs take a lap each, and so do the inner's 100: 101 per outer run, so 99
// outer runs fit in a frame's 10,000 with one lap to spare; the 100th outer run takes it, its inner
// repeat is refused its first run and the outer run waits, to end whole in the next frame.
TEST_F(LapBudgetTest, ARepeatInsideARepeatEndsItsRunInTheNextFrame)
{
    unsigned int calls = 0;
    auto* inner = Repeat::create(counting(&calls), 101);
    EXPECT_EQ(callsPerFrame(Repeat::create(inner, 100), &calls), (std::vector<unsigned int>{0, 9900, 100}));
}

// The sequence's first part reaches its end in the second frame; its repeat still owes a run,
// so the second part waits for it.
TEST_F(LapBudgetTest, ASequenceGoesOnOnlyOnceItsRepeatRanEveryRun)
{
    unsigned int repeated = 0;
    unsigned int after = 0;
    auto* sequence = Sequence::createWithTwoActions(Repeat::create(counting(&repeated), kBound + 2), counting(&after));
    manager->addAction(sequence, node, false);
    for (const unsigned int expected : {0u, kBound, kBound + 1})
    {
        manager->update(1.0f / 60.0f);
        EXPECT_EQ(repeated, expected);
        EXPECT_EQ(after, expected == kBound + 1 ? 1u : 0u);
    }
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0);
}

// A spawn of parts without duration hands them their end once; a repeat among them that owes runs
// gets it again until it ran them all, the call beside it not.
TEST_F(LapBudgetTest, AMomentSpawnGivesAnOwingRepeatItsEndAgainAndNothingElse)
{
    unsigned int repeated = 0;
    unsigned int beside = 0;
    Repeat* repeat = Repeat::create(counting(&repeated), kBound + 2);
    repeat->setDuration(0.0f);
    manager->addAction(Spawn::createWithTwoActions(repeat, counting(&beside)), node, false);
    const unsigned int expected[][2] = {{kBound, 1}, {kBound + 1, 1}};
    for (const auto& counts : expected)
    {
        manager->update(1.0f / 60.0f);
        EXPECT_EQ(repeated, counts[0]);
        EXPECT_EQ(beside, counts[1]);
    }
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0);
}

// A script updating a repeat itself gets the same bound per update.
TEST_F(LapBudgetTest, ARepeatUpdatedDirectlyKeepsTheBoundPerUpdate)
{
    unsigned int calls = 0;
    Repeat* repeat = Repeat::create(counting(&calls), kBound + 3);
    repeat->startWithTarget(node);
    repeat->update(1.0f);
    EXPECT_EQ(calls, kBound);
    EXPECT_FALSE(repeat->isDone());
    repeat->update(1.0f);
    EXPECT_EQ(calls, kBound + 2);
    EXPECT_TRUE(repeat->isDone());
    repeat->stop();
}

} // namespace
} // namespace lap_budget
} // namespace tesmo::test
