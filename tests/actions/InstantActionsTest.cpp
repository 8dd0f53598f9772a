/*
 * Checks actions that do their work in a single moment, such as calling a function or hiding,
 * placing or removing a node, both alone and inside sequences, spawns and targeted actions. One
 * test walks a table of named checks in order. The checks share the fixture's node, so what one
 * leaves on it is there for the next, and a check that depends on a starting state sets it first.
 * Helper play() starts an action on a target and steps it by the listed times, the first step
 * counting as progress 0 whatever its length.
 */
#include "actions/ActionManager.h"
#include "actions/CallFunc.h"
#include "actions/CallFuncN.h"
#include "actions/DelayTime.h"
#include "actions/Hide.h"
#include "actions/MoveBy.h"
#include "actions/Place.h"
#include "actions/RemoveSelf.h"
#include "actions/Sequence.h"
#include "actions/Show.h"
#include "actions/Spawn.h"
#include "actions/TargetedAction.h"
#include "actions/ToggleVisibility.h"

#include "actions/ActionTestSupport.h"
#include "support/TrackedRef.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <typeinfo>
#include <vector>

namespace tesmo::test
{
namespace
{

using InstantActionsTest = NodeActionTest;

// One row of the table: the name goes into the failure trace, and the check holds its own
// expectations, so the loop needs to know nothing about it.
struct InstantCase
{
    const char* name;
    std::function<void()> check;
};

// The checks capture by reference, which is sound because the table is run before the test body
// returns.
TEST_F(InstantActionsTest, EdgeCases)
{
    const std::vector<InstantCase> cases = {
        {"a function after a delay runs once, when the second has passed",
         [&]
         {
             int calls = 0;
             auto* sequence = Sequence::create(DelayTime::create(1.0f), CallFunc::create([&] { ++calls; }), nullptr);
             // The first 0.5 only starts the clock, so 0.5 s have passed after both steps; the
             // step below completes the second.
             play(sequence, node, {0.5f, 0.5f});
             EXPECT_EQ(calls, 0);
             sequence->step(0.5f);
             EXPECT_EQ(calls, 1);
             // A step past the end must not call the function again.
             sequence->step(0.5f);
             EXPECT_EQ(calls, 1);
         }},
        {"an endless or absurdly long delay never ends, in a sequence or beside a move",
         [&]
         {
             // Infinity and 1e30 both stress the arithmetic that splits a sequence between its
             // parts: progress must neither become NaN nor round up to the end.
             for (const float endless : {std::numeric_limits<float>::infinity(), 1.0e30f})
             {
                 SCOPED_TRACE(endless);
                 int calls = 0;
                 auto* sequence =
                     Sequence::create(DelayTime::create(endless), CallFunc::create([&] { ++calls; }), nullptr);
                 play(sequence, node, {0.0f, 0.5f, 1000.0f});
                 EXPECT_EQ(calls, 0);
                 EXPECT_FALSE(sequence->isDone());
                 node->setPosition(Vec2::ZERO);
                 auto* spawn = Spawn::createWithTwoActions(DelayTime::create(endless),
                                                           MoveBy::create(1.0f, Vec2(100.0f, 0.0f)));
                 play(spawn, node, {0.0f, 0.5f});
                 // The move keeps its own pace of 100 units a second beside the endless delay:
                 // half a second gives 50.
                 EXPECT_FLOAT_EQ(node->getPositionX(), 50.0f);
                 EXPECT_FALSE(spawn->isDone());
             }
         }},
        {"toggling twice leaves a visible node visible",
         [&]
         {
             node->setVisible(true);
             play(ToggleVisibility::create(), node, {0.0f});
             EXPECT_FALSE(node->isVisible());
             play(ToggleVisibility::create(), node, {0.0f});
             EXPECT_TRUE(node->isVisible());
             play(Hide::create(), node, {0.0f});
             EXPECT_FALSE(node->isVisible());
             play(Show::create(), node, {0.0f});
             EXPECT_TRUE(node->isVisible());
             play(Place::create(Vec2(4.0f, 5.0f)), node, {0.0f});
             EXPECT_EQ(node->getPosition(), Vec2(4.0f, 5.0f));
         }},
        {"remove self at the end of a sequence removes the node and its actions",
         [&]
         {
             // A manager of its own lets the check drive time by hand through update().
             ActionManager manager;
             node->setActionManager(&manager);
             Node* parent = Node::create();
             parent->addChild(node);
             node->runAction(DelayTime::create(10.0f));
             // Resumes the node's actions, so that the count at the end concerns actions that
             // really run.
             manager.resumeTarget(node);
             manager.addAction(Sequence::create(DelayTime::create(0.1f), RemoveSelf::create(true), nullptr), node,
                               false);
             // The first update only reports progress 0; the second, of 0.2 s, passes the 0.1 s
             // delay and reaches the removal.
             manager.update(0.0f);
             manager.update(0.2f);
             EXPECT_EQ(node->getParent(), nullptr);
             // The 10 s delay is far from done, so a count of 0 shows that the removal cleaned it
             // up too.
             EXPECT_EQ(manager.getNumberOfRunningActionsInTarget(node), 0);
             // The local manager dies with this lambda, so the node must be given the director's
             // manager back before that.
             node->setActionManager(director->getActionManager());
         }},
        {"reverses: show and hide swap, the others give equal actions",
         [&]
         {
             const ActionInstant* showReversed = Show::create()->reverse();
             const ActionInstant* hideReversed = Hide::create()->reverse();
             const ActionInstant* toggleReversed = ToggleVisibility::create()->reverse();
             // Applied to a dereferenced pointer, typeid gives the dynamic type, so the static
             // type ActionInstant does not hide a wrong class.
             EXPECT_EQ(typeid(*showReversed), typeid(Hide));
             EXPECT_EQ(typeid(*hideReversed), typeid(Show));
             EXPECT_EQ(typeid(*toggleReversed), typeid(ToggleVisibility));
             int calls = 0;
             auto* reversed = CallFunc::create([&] { ++calls; })->reverse();
             reversed->execute();
             EXPECT_EQ(calls, 1);
             node->setPosition(Vec2::ZERO);
             // The reverse places the node at the same point; it does not take it back to where it
             // was, here the origin.
             play(Place::create(Vec2(1.0f, 2.0f))->reverse(), node, {0.0f});
             EXPECT_EQ(node->getPosition(), Vec2(1.0f, 2.0f));
         }},
        {"a clone keeps the function and the target callback",
         [&]
         {
             int calls = 0;
             auto* call = CallFunc::create([&] { ++calls; });
             auto* kept = TrackedRef::create("kept");
             call->setTargetCallback(kept);
             // One reference comes from create(), the other from the action that keeps the
             // callback target; the clone below adds a third.
             EXPECT_EQ(kept->getReferenceCount(), 2u);
             CallFunc* copy = call->clone();
             EXPECT_EQ(copy->getTargetCallback(), kept);
             EXPECT_EQ(kept->getReferenceCount(), 3u);
             copy->execute();
             // Both actions hold the same function, which captures calls by reference, so running
             // the copy counts here.
             EXPECT_EQ(calls, 1);
             // Setting the target it already has must leave the count balanced, neither leaking a
             // reference nor dropping one.
             call->setTargetCallback(kept);
             EXPECT_EQ(kept->getReferenceCount(), 3u);
         }},
        {"a node function inside a targeted action gets the forced target",
         [&]
         {
             Node* forced = Node::create();
             Node* received = nullptr;
             auto* targeted = TargetedAction::create(forced, CallFuncN::create([&](Node* n) { received = n; }));
             // The action is played on node, yet the function must be handed the node named at
             // creation.
             play(targeted, node, {0.0f, 0.1f});
             EXPECT_EQ(received, forced);
             CallFuncN* copy = CallFuncN::create([&](Node* n) { received = n; })->clone();
             // Any non-null value will do here: it makes the null seen below proof that the
             // function ran, and ran without a target.
             received = forced;
             copy->execute();
             EXPECT_EQ(received, nullptr);
         }},
    };
    for (const InstantCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.check();
    }
}

} // namespace
} // namespace tesmo::test
