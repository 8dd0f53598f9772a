/*
 * Checks how actions behave at their edges: holders around a part that can't be copied or
 * reversed, zero factors and counts, composites that were never properly started, progress far
 * outside the usual range, and a target replaced mid-run. One test wraps the same kind of part in
 * each holder from a table and expects null copies and reverses. The other walks a table of named
 * closures that share the fixture's node, so a closure that reads the node's position or colour
 * sets it first.
 */
#include "actions/CallFunc.h"
#include "actions/FadeTo.h"
#include "actions/MoveBy.h"
#include "actions/Repeat.h"
#include "actions/RepeatForever.h"
#include "actions/ReverseTime.h"
#include "actions/ScaleBy.h"
#include "actions/Sequence.h"
#include "actions/Spawn.h"
#include "actions/Speed.h"
#include "actions/TargetedAction.h"
#include "actions/TintBy.h"

#include "actions/ActionTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace tesmo::test
{
namespace
{

using ActionMendsTest = NodeActionTest;

// A part that has no copy and no reverse, as a script's call-function action without a
// handler.
class Uncopyable : public ActionInterval
{
public:
    static Uncopyable* create()
    {
        // The new action's first reference goes to the autorelease pool, so a test needn't release
        // it.
        auto* action = new Uncopyable();
        action->initWithDuration(1.0f);
        action->autorelease();
        return action;
    }
    Uncopyable* clone() const override { return nullptr; }
    Uncopyable* reverse() const override { return nullptr; }
};

struct Case
{
    const char* name;
    std::function<void()> check;
};

TEST_F(ActionMendsTest, HoldersOfPartsWithoutCopyOrReverseHaveNoneEither)
{
    struct Holder
    {
        const char* name;
        std::function<Action*(ActionInterval*)> wrap;
    };
    // The part stands second in the sequence and first in the spawn, so a missing copy is noticed
    // in either place.
    const Holder holders[] = {
        {"Sequence", [](ActionInterval* part) { return Sequence::create(MoveBy::create(1.0f, Vec2()), part, nullptr); }},
        {"Spawn", [](ActionInterval* part) { return Spawn::create(part, MoveBy::create(1.0f, Vec2()), nullptr); }},
        {"Repeat", [](ActionInterval* part) { return Repeat::create(part, 2); }},
        {"RepeatForever", [](ActionInterval* part) { return RepeatForever::create(part); }},
        {"TargetedAction", [this](ActionInterval* part) { return TargetedAction::create(node, part); }},
        {"Speed", [](ActionInterval* part) { return Speed::create(part, 2.0f); }},
    };
    for (const Holder& holder : holders)
    {
        Action* action = holder.wrap(Uncopyable::create());
        // Making the holder must succeed; only its copy and reverse are null. A null holder ends
        // the test here, before it is dereferenced below.
        ASSERT_NE(action, nullptr) << holder.name;
        EXPECT_EQ(action->clone(), nullptr) << holder.name;
        EXPECT_EQ(action->reverse(), nullptr) << holder.name;
    }
    // ReverseTime differs from the holders above: it already refuses the part at creation.
    EXPECT_EQ(ReverseTime::create(Uncopyable::create()), nullptr);
}

TEST_F(ActionMendsTest, Mends)
{
    const std::vector<Case> cases = {
        {"a sequence of a move and an absolute fade has no reverse",
         [&] { EXPECT_EQ(Sequence::create(MoveBy::create(1.0f, Vec2(1.0f, 0.0f)), FadeTo::create(1.0f, 0), nullptr)
                             ->reverse(),
                         nullptr); }},
        {"a zero factor has no inverse",
         [&]
         {
             EXPECT_EQ(ScaleBy::create(1.0f, 0.0f)->reverse(), nullptr);
             // One zero axis is enough to leave no reverse, though x has the inverse 1/2.
             EXPECT_EQ(ScaleBy::create(1.0f, 2.0f, 0.0f)->reverse(), nullptr);
         }},
        {"a repeat of an instant action counted 0 ends at once without running it",
         [&]
         {
             int calls = 0;
             Repeat* repeat = Repeat::create(CallFunc::create([&] { ++calls; }), 0);
             play(repeat, node, {0.1f});
             EXPECT_TRUE(repeat->isDone());
             // Stepping and stopping after the end must not make the call late either.
             repeat->step(0.1f);
             repeat->stop();
             EXPECT_EQ(calls, 0);
         }},
        {"composites never started, or aimed elsewhere with setTarget, change nothing",
         [&]
         {
             node->setPosition(Vec2::ZERO);
             Node* forced = Node::create();
             auto move = [] { return MoveBy::create(1.0f, Vec2(10.0f, 0.0f)); };
             ActionInterval* actions[] = {
                 Sequence::create(move(), move(), nullptr), Spawn::create(move(), move(), nullptr),
                 Repeat::create(move(), 2), TargetedAction::create(forced, move()),
                 RepeatForever::create(move())};
             // None of these gets startWithTarget: setTarget alone names a node without starting
             // the inner moves. Otherwise the full update could carry the node as far as x = 20 in
             // the sequence of two moves.
             for (ActionInterval* action : actions)
             {
                 action->update(0.5f);
                 action->step(0.5f);
                 action->setTarget(node);
                 action->update(1.0f);
                 action->step(0.5f);
                 action->step(0.5f);
                 action->stop();
             }
             EXPECT_EQ(node->getPosition(), Vec2::ZERO);
             EXPECT_EQ(forced->getPosition(), Vec2::ZERO);
             // Started on another node, then pointed at this one.
             Node* other = Node::create();
             Sequence* sequence = Sequence::create(move(), nullptr);
             sequence->startWithTarget(other);
             sequence->setTarget(node);
             sequence->update(1.0f);
             EXPECT_EQ(node->getPosition(), Vec2::ZERO);
             EXPECT_EQ(other->getPosition(), Vec2::ZERO);
             // A speed likewise: the first step only starts the clock, the second would move.
             Speed* speed = Speed::create(move(), 2.0f);
             speed->startWithTarget(other);
             speed->setTarget(node);
             speed->step(0.25f);
             // At double speed this step covers 0.5 of the one-second move, which would put a node
             // at x = 5.
             speed->step(0.25f);
             EXPECT_EQ(node->getPosition(), Vec2::ZERO);
             EXPECT_EQ(other->getPosition(), Vec2::ZERO);
         }},
        {"progress far outside 0 to 1 still writes the low 8 bits, without overflow",
         [&]
         {
             node->setOpacity(0);
             auto* fade = FadeTo::create(1.0f, 255);
             fade->startWithTarget(node);
             // The scaled difference, 255 * 1e12, is far beyond a 32-bit integer. Neither fade
             // update has an expected opacity; they only have to run without overflow.
             fade->update(1.0e12f);
             fade->update(-1.0e30f);
             // Starting from black leaves the tint's own change as the whole result.
             node->setColor(Color3B(0, 0, 0));
             auto* tint = TintBy::create(1.0f, 300, -300, 0);
             tint->startWithTarget(node);
             tint->update(4.0e9f);
             // Red gets 300 * 3 = 900, whose low 8 bits are 132; green gets -900, which wraps to
             // 256 - 132 = 124.
             tint->update(3.0f);
             EXPECT_EQ(node->getColor().r, (900 % 256));
             EXPECT_EQ(node->getColor().g, 256 - (900 % 256));
         }},
        {"a targeted action whose target is replaced mid-run lets go of the old one",
         [&]
         {
             Node* first = Node::create();
             first->retain();
             first->setPosition(Vec2::ZERO);
             TargetedAction* targeted = TargetedAction::create(first, MoveBy::create(1.0f, Vec2(10.0f, 0.0f)));
             first->release(); // the action and the pool hold it
             // The node passed here is not the one that moves: the forced target is, reaching x =
             // 5 halfway through the move.
             play(targeted, node, {0.0f, 0.5f});
             EXPECT_FLOAT_EQ(first->getPositionX(), 5.0f);
             targeted->setForcedTarget(Node::create());
             // Another quarter second would take the old target to x = 7.5 if the action still
             // drove it.
             targeted->step(0.25f);
             EXPECT_FLOAT_EQ(first->getPositionX(), 5.0f);
         }},
    };
    for (const Case& c : cases)
    {
        // The trace adds the case's name to a failure message, since the checks all sit in one
        // test.
        SCOPED_TRACE(c.name);
        c.check();
    }
}

} // namespace
} // namespace tesmo::test
