/*
 * Checks how composite actions (sequences, spawns, repeats, reversed and targeted actions) share
 * out time among their parts. A test builds a composite, starts it on a node, feeds it time by
 * step or through an ActionManager, and compares what reached the parts: log entries, call counts,
 * node position or opacity, reference counts. The first step after a start counts as time zero,
 * which is why many runs open with a step of 0. Short behaviours sit in one table of closures
 * sharing the fixture's node and log; longer tests cover reinitialising, running again, instants
 * in nests, long lists and the nesting limit.
 */
#include "actions/ActionManager.h"
#include "actions/ActionNesting.h"
#include "actions/CallFunc.h"
#include "actions/DelayTime.h"
#include "actions/ExtraAction.h"
#include "actions/FadeOut.h"
#include "actions/MoveBy.h"
#include "actions/PairFold.h"
#include "actions/Repeat.h"
#include "actions/RepeatForever.h"
#include "actions/ReverseTime.h"
#include "actions/Sequence.h"
#include "actions/Spawn.h"
#include "actions/TargetedAction.h"

#include "actions/ActionTestSupport.h"
#include "support/SmallStack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tesmo::test
{
namespace
{

using CompositeActionsTest = NodeActionTest;

struct CompositeCase
{
    const char* name;
    std::function<void()> check;
};

// Empties the shared log before each case, but not the node: a case that reads the position has to
// set it first. An ASSERT that fails inside a check leaves that closure only, so the later cases
// still run.
void runCases(const std::vector<CompositeCase>& cases, DriveLog& log)
{
    for (const CompositeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        log.clear();
        c.check();
    }
}

TEST_F(CompositeActionsTest, EdgeCases)
{
    const std::vector<CompositeCase> cases = {
        {"a long frame finishes the first part before the second starts",
         [&]
         {
             // The whole lasts 1 + 3 = 4 s. The 2 s step ends a and leaves 1 s for b, whose
             // progress is 1/3, logged as 0.333333.
             auto* sequence = Sequence::create(DrivenInterval::create(1.0f, &log, "a"),
                                               DrivenInterval::create(3.0f, &log, "b"), nullptr);
             play(sequence, node, {0.0f, 2.0f});
             EXPECT_EQ(log, (DriveLog{"a.start", "a.0", "a.1", "a.stop", "b.start", "b.0.333333"}));
         }},
        {"one action is paired with an extra action",
         [&]
         {
             auto* a = DrivenInterval::create(2.0f, &log, "a");
             Sequence* sequence = Sequence::create(a, nullptr);
             ASSERT_NE(sequence, nullptr);
             EXPECT_EQ(sequence->getDuration(), 2.0f);
             // The last 0.1 s runs past the end and must add no entry: a gets its final progress
             // and its stop once.
             play(sequence, node, {0.0f, 2.0f, 0.1f});
             EXPECT_EQ(log, (DriveLog{"a.start", "a.0", "a.1", "a.stop"}));
             EXPECT_TRUE(sequence->isDone());
         }},
        {"nothing comes of nothing",
         [&]
         {
             EXPECT_EQ(Sequence::create(Vector<FiniteTimeAction*>()), nullptr);
             EXPECT_EQ(Spawn::create(Vector<FiniteTimeAction*>()), nullptr);
             EXPECT_EQ(Sequence::create(nullptr), nullptr);
         }},
        {"two call-function actions run in the first step, in order",
         [&]
         {
             auto* sequence = Sequence::create(CallFunc::create([&] { log.push_back("f"); }),
                                               CallFunc::create([&] { log.push_back("g"); }), nullptr);
             // Two instants add up to no time, yet the sequence reports FLT_EPSILON, compared
             // exactly. A single 0.1 s step is then enough to reach both calls.
             EXPECT_EQ(sequence->getDuration(), FLT_EPSILON);
             play(sequence, node, {0.1f});
             EXPECT_EQ(log, (DriveLog{"f", "g"}));
         }},
        {"a spawn lasts as long as its longer part, the shorter ending at its own time",
         [&]
         {
             node->setPosition(Vec2::ZERO);
             auto* spawn = Spawn::create(MoveBy::create(2.0f, Vec2(100.0f, 0.0f)),
                                         MoveBy::create(1.0f, Vec2(0.0f, 100.0f)), nullptr);
             EXPECT_EQ(spawn->getDuration(), 2.0f);
             // After 1 s the 2 s move is halfway (50 of 100) while the 1 s move is complete (100
             // of 100), so the shorter part is not stretched to the spawn's length.
             play(spawn, node, {0.0f, 1.0f});
             EXPECT_FLOAT_EQ(node->getPositionX(), 50.0f);
             EXPECT_FLOAT_EQ(node->getPositionY(), 100.0f);
         }},
        {"a repeat of a move runs it three times, also in one long step",
         [&]
         {
             node->setPosition(Vec2::ZERO);
             auto* repeat = Repeat::create(MoveBy::create(1.0f, Vec2(10.0f, 0.0f)), 3);
             EXPECT_EQ(repeat->getDuration(), 3.0f);
             // One 3 s step has to cover three runs, each moving on from where the last one ended:
             // 10 + 10 + 10 = 30.
             play(repeat, node, {0.0f, 3.0f});
             EXPECT_FLOAT_EQ(node->getPositionX(), 30.0f);
             EXPECT_TRUE(repeat->isDone());
         }},
        {"a repeat of an instant action runs it one time fewer than its count",
         [&]
         {
             // Count 3 gives two calls and count 1 gives none. This holds for a bare instant; a
             // spawn of instants is repeated the full number of times, as
             // InstantsRunOncePerRunInAnyNesting shows.
             for (unsigned int count : {3u, 1u})
             {
                 int calls = 0;
                 auto* repeat = Repeat::create(CallFunc::create([&] { ++calls; }), count);
                 // Cloned before the original has run. The copy's callback raises the same
                 // counter, hence the reset to 0 before the copy is played.
                 auto* copy = repeat->clone();
                 play(repeat, node, {0.1f});
                 EXPECT_EQ(calls, 0) << "first step";
                 repeat->step(0.1f);
                 EXPECT_EQ(calls, static_cast<int>(count) - 1) << count;
                 calls = 0;
                 play(copy, node, {0.1f, 0.1f});
                 EXPECT_EQ(calls, static_cast<int>(count) - 1) << "clone of " << count;
             }
         }},
        {"repeat forever carries the overshoot into the next run",
         [&]
         {
             auto* forever = RepeatForever::create(DrivenInterval::create(1.0f, &log, "a"));
             // The 1.25 s step finishes the first run at 1 s and gives the remaining 0.25 s to a
             // second one. The log shows a fresh start between the runs but no stop.
             play(forever, node, {0.0f, 1.25f});
             EXPECT_EQ(log, (DriveLog{"a.start", "a.0", "a.1", "a.start", "a.0", "a.0.25"}));
             EXPECT_FALSE(forever->isDone());
         }},
        {"repeat forever inside a sequence or spawn does nothing",
         [&]
         {
             for (bool inSequence : {true, false})
             {
                 // runCases clears the log once for the whole case, and this case has two rounds.
                 log.clear();
                 auto* forever = RepeatForever::create(DrivenInterval::create(1.0f, &log, "a"));
                 // The casts give both branches of the conditional one common pointer type.
                 FiniteTimeAction* holder = inSequence
                                                ? static_cast<FiniteTimeAction*>(Sequence::create(forever, nullptr))
                                                : static_cast<FiniteTimeAction*>(Spawn::create(forever, nullptr));
                 play(holder, node, {0.0f, 0.5f, 0.5f});
                 // Started, never stepped: the inner action only ever sees its start (and its
                 // stop, when the holder stops it).
                 std::erase(log, std::string("a.stop"));
                 EXPECT_EQ(log, (DriveLog{"a.start"})) << inSequence;
             }
         }},
        {"reverse time plays a move backwards",
         [&]
         {
             node->setPosition(Vec2::ZERO);
             auto* reversed = ReverseTime::create(MoveBy::create(1.0f, Vec2(100.0f, 0.0f)));
             // Time t reaches the move as 1 - t, so the first step at time 0 already puts the node
             // at the move's end, 100, and later steps bring it back to 0.
             play(reversed, node, {0.0f});
             EXPECT_FLOAT_EQ(node->getPositionX(), 100.0f);
             reversed->step(0.5f);
             EXPECT_FLOAT_EQ(node->getPositionX(), 50.0f);
             reversed->step(0.5f);
             EXPECT_FLOAT_EQ(node->getPositionX(), 0.0f);
         }},
        {"a targeted action works on its forced target and counts on its own node",
         [&]
         {
             ActionManager manager;
             Node* other = Node::create();
             other->setOpacity(255);
             // The action is filed under node although it fades other, so the running count is
             // asked of node below.
             manager.addAction(TargetedAction::create(other, FadeOut::create(1.0f)), node, false);
             manager.update(0.0f);
             manager.update(0.5f);
             // Half of the fade leaves 255 * 0.5 = 127.5, cut down to the whole number 127.
             EXPECT_EQ(other->getOpacity(), 127);
             EXPECT_EQ(node->getOpacity(), 255);
             EXPECT_EQ(manager.getNumberOfRunningActionsInTarget(node), 1);
             manager.update(0.5f);
             EXPECT_EQ(other->getOpacity(), 0);
             EXPECT_EQ(manager.getNumberOfRunningActionsInTarget(node), 0);
         }},
        {"a reversed sequence runs the reversed parts in the opposite order",
         [&]
         {
             auto* sequence = Sequence::create(DrivenInterval::create(1.0f, &log, "a"),
                                               DrivenInterval::create(1.0f, &log, "b"), nullptr);
             // One 2 s step ends b' and carries a' straight to its end, so a' has no entry for
             // progress 0. It has no stop either, since nothing stops the sequence itself.
             play(sequence->reverse(), node, {0.0f, 2.0f});
             EXPECT_EQ(log, (DriveLog{"b'.start", "b'.0", "b'.1", "b'.stop", "a'.start", "a'.1"}));
         }},
    };
    runCases(cases, log);
}

// A sequence's own initialiser is open to its subclasses only.
class SequenceInitialisedAgain : public Sequence
{
public:
    // Returns an autoreleased sequence that has no parts yet, so initWithTwoActions must succeed
    // before it is used. The using-declaration below makes that inherited method public.
    static SequenceInitialisedAgain* create()
    {
        auto* sequence = new SequenceInitialisedAgain();
        sequence->autorelease();
        return sequence;
    }
    using Sequence::initWithTwoActions;
};

// Initialised again, a pair holds the new actions and gives back the old ones; a missing action is
// refused and the pair stays as it was.
TEST_F(CompositeActionsTest, APairInitialisedAgainGivesBackItsFirstActions)
{
    auto move = [](float seconds) { return MoveBy::create(seconds, Vec2(10.0f, 0.0f)); };
    for (const bool spawn : {false, true})
    {
        SCOPED_TRACE(spawn ? "Spawn" : "Sequence");
        FiniteTimeAction* first[] = {move(1.0f), move(1.0f)};
        FiniteTimeAction* second[] = {move(2.0f), move(2.0f)};
        // Reference count of an action that no pair holds. Later checks are relative to it: alone
        // + 1 means held by the pair, alone means given back.
        const unsigned int alone = second[0]->getReferenceCount();
        // Picks the cast by the spawn flag, which also chose the class of pair, so the static_cast
        // matches the real object.
        auto init = [&](ActionInterval* pair, FiniteTimeAction* one, FiniteTimeAction* two)
        {
            return spawn ? static_cast<Spawn*>(pair)->initWithTwoActions(one, two)
                         : static_cast<SequenceInitialisedAgain*>(pair)->initWithTwoActions(one, two);
        };
        ActionInterval* pair = spawn ? static_cast<ActionInterval*>(Spawn::createWithTwoActions(first[0], first[1]))
                                     : SequenceInitialisedAgain::create();
        // The spawn got its first actions when it was created; the sequence was created empty and
        // needs a first initialisation to reach the same state.
        if (!spawn)
        {
            ASSERT_TRUE(init(pair, first[0], first[1]));
        }
        EXPECT_EQ(first[0]->getReferenceCount(), alone + 1);
        EXPECT_TRUE(init(pair, second[0], second[1]));
        EXPECT_EQ(first[0]->getReferenceCount(), alone);
        EXPECT_EQ(first[1]->getReferenceCount(), alone);
        EXPECT_EQ(second[0]->getReferenceCount(), alone + 1);
        EXPECT_EQ(second[1]->getReferenceCount(), alone + 1);
        // Two moves of 2 s last 2 s side by side and 4 s one after the other.
        EXPECT_EQ(pair->getDuration(), spawn ? 2.0f : 4.0f);
        // The missing action is tried on either side. first[0] must end at its baseline count,
        // which shows that a refused call keeps no reference to the valid action it was given.
        EXPECT_FALSE(init(pair, nullptr, first[0]));
        EXPECT_FALSE(init(pair, first[0], nullptr));
        EXPECT_EQ(first[0]->getReferenceCount(), alone);
        EXPECT_EQ(second[0]->getReferenceCount(), alone + 1);
        EXPECT_EQ(pair->getDuration(), spawn ? 2.0f : 4.0f);
    }
}

TEST_F(CompositeActionsTest, AKeptActionStoppedWithItsNodeRunsAgain)
{
    ActionManager* manager = director->getActionManager();
    node->onEnter();
    node->setPosition(Vec2::ZERO);
    auto* sequence = Sequence::create(MoveBy::create(1.0f, Vec2(10.0f, 0.0f)), nullptr);
    // The test's own reference keeps the sequence alive after stopAllActions drops it, so the same
    // object can run twice. The release at the end balances it.
    sequence->retain();
    node->runAction(sequence);
    manager->update(0.0f);
    manager->update(0.5f);
    node->stopAllActions();
    EXPECT_FLOAT_EQ(node->getPositionX(), 5.0f);

    node->runAction(sequence);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1);
    manager->update(0.0f);
    manager->update(1.0f);
    // The second run starts from where the first was cut off, 5, and moves the full 10 from there.
    // Resuming the old run would have ended at 10.
    EXPECT_FLOAT_EQ(node->getPositionX(), 15.0f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
    node->onExit();
    sequence->release();
}

TEST_F(CompositeActionsTest, InstantsRunOncePerRunInAnyNesting)
{
    // Raised by each CallFunc made through the call helper below and reset for each nesting; the
    // field Nesting::calls holds the expected total.
    int calls = 0;
    const auto call = [&calls] { return CallFunc::create([&calls] { ++calls; }); };
    const auto move = [] { return MoveBy::create(1.0f, Vec2(1.0f, 0.0f)); };
    const auto pair = [&call] { return Spawn::createWithTwoActions(call(), call()); };
    struct Nesting
    {
        const char* name;
        // A factory rather than a ready action, so that a nesting is built just before it is run.
        std::function<FiniteTimeAction*()> make;
        int calls;
    };
    // The expected total is the number of instants in the tree times its runs: the repeated pair
    // gives 2 * 3 = 6, and call() beside pair() gives 1 + 2 = 3.
    const std::vector<Nesting> nestings = {
        {"two instants and an interval in one spawn", [&] { return Spawn::create(call(), call(), move(), nullptr); }, 2},
        {"a spawn of instants beside an interval", [&] { return Spawn::createWithTwoActions(pair(), move()); }, 2},
        {"an interval beside a spawn of instants", [&] { return Spawn::createWithTwoActions(move(), pair()); }, 2},
        {"a spawn of instants alone", [&] { return pair(); }, 2},
        {"spawns of instants side by side", [&] { return Spawn::createWithTwoActions(pair(), pair()); }, 4},
        {"a spawn of instants before an interval", [&] { return Sequence::createWithTwoActions(pair(), move()); }, 2},
        {"a spawn of instants after an interval", [&] { return Sequence::createWithTwoActions(move(), pair()); }, 2},
        {"a spawn of instants repeated", [&] { return Repeat::create(pair(), 3); }, 6},
        {"a sequence of instants beside an interval",
         [&] { return Spawn::createWithTwoActions(Sequence::createWithTwoActions(call(), pair()), move()); }, 3},
        {"a long spawn of instants and an interval",
         [&]
         {
             Vector<FiniteTimeAction*> parts;
             // The <= is deliberate in the count: kLeftFoldLength + 1 calls, matching the expected
             // total below, and the interval added afterwards makes the list longer still.
             for (size_t i = 0; i <= pairfold::kLeftFoldLength; ++i)
                 parts.pushBack(call());
             parts.pushBack(move());
             return Spawn::create(parts);
         },
         static_cast<int>(pairfold::kLeftFoldLength) + 1},
    };
    for (const Nesting& nesting : nestings)
    {
        SCOPED_TRACE(nesting.name);
        calls = 0;
        FiniteTimeAction* action = nesting.make();
        action->startWithTarget(node);
        action->step(0.0f);
        // A 1 s interval needs about 15 frames of 0.07 s. The cap of 100 ends the loop if the
        // action is never done, and the check after it then fails.
        for (int frame = 0; frame < 100 && !action->isDone(); ++frame)
            action->step(0.07f);
        EXPECT_TRUE(action->isDone());
        EXPECT_EQ(calls, nesting.calls);
        endFrame();
    }
}

TEST_F(CompositeActionsTest, LongListsRunEachPartInItsOwnTime)
{
    // Zero durations and instant calls (duration -1 here) among the intervals, at boundaries and in runs.
    const float durations[] = {0.5f, 0.0f, 0.25f, 1.0f, -1.0f, 0.0f, 0.0f, 0.3f, -1.0f, -1.0f, 0.75f, 0.1f, 0.0f};
    constexpr float kFrame = 0.07f;
    constexpr float kRounding = 1e-4f;
    // The expected schedule of one list entry, in seconds from the start of the list. Instant
    // calls are stored with duration 0.
    struct Part
    {
        std::string name;
        float start;
        float duration;
    };
    for (const bool spawn : {false, true})
    {
        SCOPED_TRACE(spawn ? "spawn" : "sequence");
        DriveLog played;
        std::vector<Part> expected;
        Vector<FiniteTimeAction*> parts;
        float start = 0.0f;
        // Longer than the lists folded from the left, so that the balanced tree is what runs.
        for (int copy = 0; copy < 7; ++copy)
            for (size_t i = 0; i < std::size(durations); ++i)
            {
                // Copy and index, such as 2-4. The name must hold no dot, because the log is split
                // at the first dot further down.
                const std::string name = std::to_string(copy) + "-" + std::to_string(i);
                if (durations[i] < 0.0f)
                    parts.pushBack(CallFunc::create([&played, name] { played.push_back(name + ".call"); }));
                else
                    parts.pushBack(DrivenInterval::create(durations[i], &played, name));
                expected.push_back({name, start, std::max(durations[i], 0.0f)});
                // Parts of a spawn share start 0; in a sequence the starts add up. One copy of the
                // durations lasts 2.9 s, so seven copies take 20.3 s.
                if (!spawn)
                    start += std::max(durations[i], 0.0f);
            }
        // The list has 7 * 13 = 91 parts. If the limit grew to that size, the test would stop here
        // instead of quietly running the other kind of fold.
        ASSERT_GT(parts.size(), pairfold::kLeftFoldLength);
        FiniteTimeAction* list = spawn ? static_cast<FiniteTimeAction*>(Spawn::create(parts)) : Sequence::create(parts);
        // What each part was handed, frame by frame: its first call and its progress.
        std::map<std::string, int> firstFrame;
        // Pairs of frame number and progress, kept for entries whose event is a number; starts,
        // stops and calls do not land here.
        std::map<std::string, std::vector<std::pair<int, float>>> progress;
        list->startWithTarget(node);
        // Index of the first log entry not yet read. What is logged between two readings belongs
        // to the current frame, and entries written by startWithTarget count as frame 0.
        size_t seen = 0;
        int frames = 0;
        for (; frames < 1000 && !list->isDone(); ++frames)
        {
            list->step(kFrame);
            for (; seen < played.size(); ++seen)
            {
                // An entry such as 2-3.0.25 splits into the part 2-3 and the event 0.25.
                const size_t dot = played[seen].find('.');
                const std::string part = played[seen].substr(0, dot);
                const std::string event = played[seen].substr(dot + 1);
                // emplace leaves an existing key alone, so the earliest frame is kept.
                firstFrame.emplace(part, frames);
                if (std::isdigit(static_cast<unsigned char>(event[0])) != 0)
                    progress[part].emplace_back(frames, std::stof(event));
            }
        }
        EXPECT_TRUE(list->isDone());
        for (const Part& part : expected)
        {
            SCOPED_TRACE(part.name);
            // Needed before the lookup below: operator[] would insert frame 0 for a part that was
            // never reached.
            ASSERT_TRUE(firstFrame.contains(part.name));
            // The first frame whose time reaches the part's start, within the rounding of a float
            // clock summed over some twenty seconds of frames.
            const int frame = firstFrame[part.name];
            // For example, 2-4 starts at 5.8 + 1.75 = 7.55 s. Its first frame must be 108: frame
            // 107 stands at 7.49 s, frame 108 at 7.56 s.
            EXPECT_LE(static_cast<float>(frame - 1) * kFrame, part.start + kRounding);
            EXPECT_GE(static_cast<float>(frame) * kFrame, part.start - kRounding);
            const auto& handed = progress[part.name];
            for (const auto& [at, time] : handed)
            {
                const float now = static_cast<float>(at) * kFrame;
                // Leaves out zero durations, which would divide by zero, and frames at or past the
                // part's end. Part 0-2 starts at 0.5 s and lasts 0.25 s, so frame 8 at 0.56 s
                // expects 0.24. Dividing the tolerance by the duration turns seconds into
                // progress.
                if (part.duration > 0.0f && now < part.start + part.duration - kRounding)
                {
                    EXPECT_NEAR(time, std::clamp((now - part.start) / part.duration, 0.0f, 1.0f), kRounding / part.duration);
                }
            }
            // Each interval ends at its end; an instant call has no progress.
            if (!handed.empty())
            {
                EXPECT_EQ(handed.back().second, 1.0f);
            }
        }
        endFrame();
    }
}

TEST_F(CompositeActionsTest, LongListsNestShallowly)
{
    Vector<FiniteTimeAction*> parts;
    for (int i = 0; i < 20000; ++i)
        parts.pushBack(DelayTime::create(0.001f));
    // 256 KB over 20000 parts is about 13 bytes a part, too little for one call level per part, so
    // the nest has to be far shallower than the list is long. Building, starting, stepping,
    // stopping and cloning all happen inside this call.
    runOnSmallStack(256 * 1024,
                    [&]
                    {
                        for (FiniteTimeAction* list : {static_cast<FiniteTimeAction*>(Sequence::create(parts)),
                                                       static_cast<FiniteTimeAction*>(Spawn::create(parts))})
                        {
                            list->startWithTarget(node);
                            list->step(0.0f);
                            // The sequence lasts 20000 * 0.001 = 20 s, so 25 s passes its end with
                            // room for rounding.
                            list->step(25.0f);
                            EXPECT_TRUE(list->isDone());
                            list->stop();
                            EXPECT_NE(list->clone(), nullptr);
                        }
                        // Kept inside the closure so that its work is done on the small stack too.
                        endFrame();
                    });
}

// At the nesting limit a composite still starts and stops its parts; one level past it the parts are
// left alone, and that is said once, not at every call.
TEST_F(CompositeActionsTest, ANestPastTheLimitIsCutAndSaidSoOnce)
{
    for (const int levels : {ActionNesting::kMaxDepth, ActionNesting::kMaxDepth + 1})
    {
        SCOPED_TRACE(levels);
        DriveLog played;
        FiniteTimeAction* nest = DrivenInterval::create(1.0f, &played, "deepest");
        // Wraps the recorder in the given number of spawns. The delay is as long as the nest, so
        // the length stays 1 s at each level.
        for (int level = 0; level < levels; ++level)
            nest = Spawn::createWithTwoActions(nest, DelayTime::create(1.0f));
        // A first round without capture uses up the one notice due past the limit; the captured
        // second round must then print nothing about nesting.
        nest->startWithTarget(node);
        nest->stop();
        testing::internal::CaptureStdout();
        nest->startWithTarget(node);
        nest->stop();
        const std::string output = testing::internal::GetCapturedStdout();
        const bool cut = levels > ActionNesting::kMaxDepth;
        // At the limit both rounds reach the deepest action, giving two start and stop pairs; one
        // level further it logs nothing.
        EXPECT_EQ(played, cut ? DriveLog{} : (DriveLog{"deepest.start", "deepest.stop", "deepest.start", "deepest.stop"}));
        EXPECT_EQ(output.find("nested deeper than"), std::string::npos) << output;
        endFrame();
    }
}

} // namespace
} // namespace tesmo::test
