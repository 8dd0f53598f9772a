/*
 * Checks actions that change a node's position, rotation, skew, scale, opacity, colour or
 * visibility over time. A table of named checks runs in order on the fixture's one node, so each
 * check first sets the properties it relies on. Most go through the local helper drive, which
 * starts an action and then hands it progress values directly, bypassing the clock. Starting is
 * when an action reads the node's current state, so setting a property before or after that call
 * makes a difference.
 */
#include "actions/BezierBy.h"
#include "actions/BezierTo.h"
#include "actions/Blink.h"
#include "actions/FadeIn.h"
#include "actions/FadeTo.h"
#include "actions/JumpBy.h"
#include "actions/JumpTo.h"
#include "actions/MoveBy.h"
#include "actions/MoveTo.h"
#include "actions/RotateBy.h"
#include "actions/RotateTo.h"
#include "actions/ScaleBy.h"
#include "actions/ScaleTo.h"
#include "actions/SkewBy.h"
#include "actions/SkewTo.h"
#include "actions/TintBy.h"
#include "actions/TintTo.h"

#include "actions/ActionTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace tesmo::test
{
namespace
{

using PropertyActionsTest = NodeActionTest;

// The name identifies the failing row, as one test function runs them all.
struct PropertyCase
{
    const char* name;
    std::function<void()> check;
};

TEST_F(PropertyActionsTest, EdgeCases)
{
    // Starts the action on the node and applies the progress values.
    auto drive = [this](ActionInterval* action, std::initializer_list<float> times)
    {
        // The values passed to update() are fractions of the whole action, not seconds, so the
        // durations given to create() do not affect these results.
        action->startWithTarget(node);
        for (float time : times)
            action->update(time);
    };
    const std::vector<PropertyCase> cases = {
        {"rotate to turns the short way from the start reduced modulo 360",
         [&]
         {
             // 350 to 90 is -260, turned into +100, ending at 450. 370 is first reduced to 10 and
             // ends at 90. -190 to 170 is a full turn, so nothing moves, and -200 turns by +10 to
             // -190.
             const float starts[] = {350.0f, 370.0f, -190.0f, -200.0f};
             const float destinations[] = {90.0f, 90.0f, 170.0f, 170.0f};
             const float ends[] = {450.0f, 90.0f, -190.0f, -190.0f};
             for (int i = 0; i < 4; ++i)
             {
                 node->setRotation(starts[i]);
                 drive(RotateTo::create(1.0f, destinations[i]), {1.0f});
                 EXPECT_FLOAT_EQ(node->getRotationSkewX(), ends[i]) << starts[i];
             }
         }},
        {"skew to reduces X modulo 180 and Y modulo 360",
         [&]
         {
             // Progress 0 writes the reduced start back to the node: 200 modulo 180 is 20.
             node->setSkewX(200.0f);
             node->setSkewY(0.0f);
             drive(SkewTo::create(1.0f, 0.0f, 0.0f), {0.0f});
             EXPECT_FLOAT_EQ(node->getSkewX(), 20.0f);
             node->setSkewX(0.0f);
             // Y keeps its 200, as the modulus is 360. Going to 0 would be -200, so the short way
             // is +160 and ends at 360.
             node->setSkewY(200.0f);
             drive(SkewTo::create(1.0f, 0.0f, 0.0f), {1.0f});
             EXPECT_FLOAT_EQ(node->getSkewY(), 360.0f);
             // The 360 left by the previous action is reduced to 0 before the 10 is added.
             drive(SkewBy::create(1.0f, 10.0f, 10.0f), {1.0f});
             EXPECT_FLOAT_EQ(node->getSkewY(), 10.0f);
         }},
        {"two moves at once add up",
         [&]
         {
             node->setPosition(Vec2::ZERO);
             auto* one = MoveBy::create(1.0f, Vec2(100.0f, 0.0f));
             auto* two = MoveBy::create(1.0f, Vec2(100.0f, 0.0f));
             one->startWithTarget(node);
             two->startWithTarget(node);
             for (float t : {0.5f, 1.0f})
             {
                 // The updates interleave, so each move must build on what the other has done to
                 // the position. If each wrote its own start plus offset, the node would end at
                 // 100 instead of 200.
                 one->update(t);
                 two->update(t);
             }
             EXPECT_FLOAT_EQ(node->getPositionX(), 200.0f);
         }},
        {"a node dragged during a move keeps the drag",
         [&]
         {
             node->setPosition(Vec2::ZERO);
             auto* move = MoveTo::create(1.0f, Vec2(100.0f, 0.0f));
             drive(move, {0.5f});
             // The move has reached 50 and the drag makes it 100. The second half adds its 50 to
             // that, so the node ends at 150, past the destination given to the action.
             node->setPositionX(node->getPositionX() + 50.0f);
             move->update(1.0f);
             EXPECT_FLOAT_EQ(node->getPositionX(), 150.0f);
         }},
        {"jumps arc above the straight line",
         [&]
         {
             node->setPosition(Vec2::ZERO);
             auto* jump = JumpBy::create(1.0f, Vec2(100.0f, 0.0f), 50.0f, 2);
             drive(jump, {0.25f});
             // Two jumps over the whole action put the first peak at a quarter: 25 along and the
             // full height of 50. At half the node is back on the line, between the jumps.
             EXPECT_EQ(node->getPosition(), Vec2(25.0f, 50.0f));
             jump->update(0.5f);
             EXPECT_EQ(node->getPosition(), Vec2(50.0f, 0.0f));
         }},
        {"jump to lands on its end position from wherever it starts",
         [&]
         {
             auto* jump = JumpTo::create(1.0f, Vec2(10.0f, 20.0f), 5.0f, 1);
             // The same action is started twice, so the way to the destination must be worked out
             // anew at each start and not kept from the first.
             for (float startX : {0.0f, -300.0f})
             {
                 node->setPosition(Vec2(startX, 7.0f));
                 drive(jump, {0.5f, 1.0f});
                 EXPECT_EQ(node->getPosition(), Vec2(10.0f, 20.0f)) << startX;
             }
         }},
        {"a bezier by ends at its end position relative to the start",
         [&]
         {
             node->setPosition(Vec2(1.0f, 1.0f));
             // The end position comes first, followed by the two control points.
             ccBezierConfig config{Vec2(10.0f, 0.0f), Vec2(0.0f, 10.0f), Vec2(10.0f, 10.0f)};
             drive(BezierBy::create(1.0f, config), {0.5f});
             // At one half the control points weigh 3/8 each and the end 1/8: x is 3.75 + 1.25 = 5
             // and y is 3.75 + 3.75 = 7.5, added to the start at (1, 1).
             EXPECT_EQ(node->getPosition(), Vec2(6.0f, 8.5f));
             // The same config now holds absolute points, so the node ends at (10, 0) wherever it
             // stood.
             drive(BezierTo::create(1.0f, config), {1.0f});
             EXPECT_EQ(node->getPosition(), Vec2(10.0f, 0.0f));
         }},
        {"blink hides, then shows, in each slice and restores on stop",
         [&]
         {
             node->setVisible(true);
             auto* blink = Blink::create(1.0f, 2);
             blink->startWithTarget(node);
             // Two blinks make slices of 0.5. The node is hidden up to and including the middle of
             // a slice, at 0.25 and 0.75, and shown after it; 0.5 already belongs to the second
             // slice.
             const float times[] = {0.0f, 0.25f, 0.3f, 0.5f, 0.75f, 0.8f};
             const bool shown[] = {false, false, true, false, false, true};
             for (int i = 0; i < 6; ++i)
             {
                 blink->update(times[i]);
                 EXPECT_EQ(node->isVisible(), shown[i]) << times[i];
             }
             blink->stop();
             EXPECT_TRUE(node->isVisible());
             // A negative count makes creation fail with null, for blinks and jumps alike.
             EXPECT_EQ(Blink::create(1.0f, -1), nullptr);
             EXPECT_EQ(JumpBy::create(1.0f, Vec2(), 1.0f, -1), nullptr);
             EXPECT_EQ(JumpTo::create(1.0f, Vec2(), 1.0f, -1), nullptr);
         }},
        {"blink with no blinks stays hidden until stop",
         [&]
         {
             node->setVisible(true);
             // With zero blinks there is no slice length to divide by, so this count needs its own
             // path.
             auto* blink = Blink::create(1.0f, 0);
             drive(blink, {0.0f, 0.9f});
             EXPECT_FALSE(node->isVisible());
             // The node is hidden at this point, so only the stop can have brought back the
             // visibility it had at the start.
             blink->stop();
             EXPECT_TRUE(node->isVisible());
         }},
        {"opacity and colour are truncated and keep their low 8 bits",
         [&]
         {
             node->setOpacity(255);
             drive(FadeTo::create(1.0f, 0), {0.5f});
             // Half of 255 is 127.5, which is cut to 127 and not rounded.
             EXPECT_EQ(node->getOpacity(), 127);
             node->setColor(Color3B(50, 0, 0));
             auto* tint = TintBy::create(1.0f, -100, 0, 0);
             drive(tint, {0.5f});
             EXPECT_EQ(node->getColor().r, 0);
             tint->update(1.0f);
             // 50 - 100 is -50, whose low 8 bits are 206; the colour wraps round and is not
             // clamped to 0.
             EXPECT_EQ(node->getColor().r, 206);
             node->setColor(Color3B(0, 0, 0));
             drive(TintTo::create(1.0f, 255, 100, 3), {0.5f});
             EXPECT_EQ(node->getColor(), Color3B(127, 50, 1));
         }},
        {"a fade in's reverse returns to the opacity before the fade in",
         [&]
         {
             node->setOpacity(40);
             auto* fadeIn = FadeIn::create(1.0f);
             drive(fadeIn, {1.0f});
             EXPECT_EQ(node->getOpacity(), 255);
             // The 40 is passed to no create() call: the fade in picks it up when it starts, so
             // the reverse is asked for after that.
             drive(fadeIn->reverse(), {1.0f});
             EXPECT_EQ(node->getOpacity(), 40);
         }},
        {"scales: the two-value form drives Z to 1, scale by reverses to where it began",
         [&]
         {
             node->setScaleZ(4.0f);
             drive(ScaleTo::create(1.0f, 2.0f, 3.0f), {0.5f});
             EXPECT_FLOAT_EQ(node->getScaleZ(), 2.5f) << "halfway from the Z it began at";
             // Puts Z back to 4, because the previous run left it at 2.5.
             node->setScaleZ(4.0f);
             drive(ScaleTo::create(1.0f, 2.0f, 3.0f), {1.0f});
             EXPECT_FLOAT_EQ(node->getScaleZ(), 1.0f);
             node->setScale(3.0f);
             // The factor multiplies the current scale, 3 * 2 = 6, and the reverse applies one
             // half to get back to 3.
             auto* scale = ScaleBy::create(1.0f, 2.0f);
             drive(scale, {1.0f});
             EXPECT_FLOAT_EQ(node->getScaleX(), 6.0f);
             drive(scale->reverse(), {1.0f});
             EXPECT_FLOAT_EQ(node->getScaleX(), 3.0f);
         }},
        {"rotate by in 3-D turns every axis",
         [&]
         {
             node->setRotation3D(Vec3(0.0f, 0.0f, 10.0f));
             drive(RotateBy::create(1.0f, Vec3(0.0f, 0.0f, 90.0f)), {1.0f});
             EXPECT_FLOAT_EQ(node->getRotation3D().z, 100.0f);
             // The reverse turns by -90 about the same axis, from 100 back to 10.
             auto* back = RotateBy::create(1.0f, Vec3(0.0f, 0.0f, 90.0f))->reverse();
             drive(back, {1.0f});
             EXPECT_FLOAT_EQ(node->getRotation3D().z, 10.0f);
         }},
        {"only move to and the By actions reverse",
         [&]
         {
             // This move was never started and so has no offset yet; its reverse leaves the node
             // where it stands.
             MoveBy* moveBack = MoveTo::create(1.0f, Vec2(5.0f, 5.0f))->reverse();
             // A failed ASSERT returns from this lambda only, before drive would use the null
             // pointer.
             ASSERT_NE(moveBack, nullptr);
             node->setPosition(Vec2(3.0f, 3.0f));
             drive(moveBack, {1.0f});
             EXPECT_EQ(node->getPosition(), Vec2(3.0f, 3.0f));
             ccBezierConfig config{};
             // These know where to end but not where they began, so reverse() gives null and
             // callers have to check for it.
             const ActionInterval* none[] = {RotateTo::create(1.0f, 1.0f)->reverse(),
                                             SkewTo::create(1.0f, 1.0f, 1.0f)->reverse(),
                                             JumpTo::create(1.0f, Vec2(), 1.0f, 1)->reverse(),
                                             BezierTo::create(1.0f, config)->reverse(),
                                             ScaleTo::create(1.0f, 2.0f)->reverse(),
                                             FadeTo::create(1.0f, 2)->reverse(),
                                             TintTo::create(1.0f, 1, 2, 3)->reverse()};
             for (const ActionInterval* reversed : none)
                 EXPECT_EQ(reversed, nullptr);
         }},
    };
    for (const PropertyCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.check();
    }
}

} // namespace
} // namespace tesmo::test
