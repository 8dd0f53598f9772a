/*
 * Checks how Speed rescales the time handed to a wrapped MoveBy, and where Follow moves a world
 * node so that a followed node stays in view. Both groups step actions by hand and compare the
 * resulting positions. The Follow expectations rest on the window size set in SetUp, and the
 * fixture's two nodes serve as the followed node and as the action's target.
 */
#include "actions/Follow.h"
#include "actions/MoveBy.h"
#include "actions/Speed.h"

#include "actions/ActionTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tesmo::test
{
namespace
{

class SpeedFollowTest : public NodeActionTest
{
protected:
    void SetUp() override
    {
        NodeActionTest::SetUp();
        // Half of this size, (480, 320), is the screen centre from which the expected Follow
        // positions are worked out.
        director->setWinSize(Size(960.0f, 640.0f));
        followed = Node::create();
        world = Node::create();
    }

    // The world's position after one step of a Follow of the node at that position.
    Vec2 followTo(const Vec2& nodePosition, const Rect& rect)
    {
        followed->setPosition(nodePosition);
        Follow* follow = Follow::create(followed, rect);
        // A start that no clamped result equals, so a target left unmoved shows up as (-7, -7).
        world->setPosition(Vec2(-7.0f, -7.0f));
        follow->startWithTarget(world);
        follow->step(0.1f);
        return world->getPosition();
    }

    Node* followed = nullptr;
    Node* world = nullptr;
};

TEST_F(SpeedFollowTest, SpeedScalesTheFrameTime)
{
    node->setPosition(Vec2::ZERO);
    Speed* speed = Speed::create(MoveBy::create(2.0f, Vec2(100.0f, 0.0f)), 2.0f);
    // Half a second at factor 2 counts as 1 of the 2 seconds, hence 50 of the 100 units.
    play(speed, node, {0.0f, 0.5f});
    EXPECT_FLOAT_EQ(node->getPositionX(), 50.0f);
    EXPECT_FALSE(speed->isDone());
    speed->step(0.5f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 100.0f);
    EXPECT_TRUE(speed->isDone());

    struct Case
    {
        float factor;
        float endX;
    };
    // Frozen, and backwards down to progress 0.
    for (const Case& c : {Case{0.0f, 50.0f}, Case{-4.0f, 0.0f}})
    {
        node->setPosition(Vec2::ZERO);
        Speed* varied = Speed::create(MoveBy::create(2.0f, Vec2(100.0f, 0.0f)), 1.0f);
        play(varied, node, {0.0f, 1.0f});
        // The factor changes mid-run at 1 second elapsed: 0 keeps x at 50, while -4 would take the
        // elapsed time to -3, which ends at progress 0.
        varied->setSpeed(c.factor);
        varied->step(1.0f);
        EXPECT_FLOAT_EQ(node->getPositionX(), c.endX) << c.factor;
    }
}

TEST_F(SpeedFollowTest, ASpeedTimeCannotRecoverFromIsRefused)
{
    node->setPosition(Vec2::ZERO);
    Speed* speed = Speed::create(MoveBy::create(2.0f, Vec2(100.0f, 0.0f)), 1.0f);
    play(speed, node, {0.0f, 0.5f});
    for (const float factor : {std::nanf(""), std::numeric_limits<float>::infinity(), -1.0e30f, 1.0e30f})
    {
        SCOPED_TRACE(factor);
        EXPECT_EQ(nullptr, Speed::create(MoveBy::create(2.0f, Vec2(100.0f, 0.0f)), factor));
        speed->setSpeed(factor);
        // A refused factor leaves the old one in force, so the step below still reaches 1 of 2
        // seconds.
        EXPECT_EQ(1.0f, speed->getSpeed());
    }
    speed->step(0.5f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 50.0f);
}

TEST_F(SpeedFollowTest, FollowCentresTheNodeWithinTheWorld)
{
    struct Case
    {
        const char* name;
        Vec2 nodePosition;
        Rect world;
        Vec2 expected;
    };
    // Unbounded, the result is centre minus node: (480 - 100, 320 - 100). In the wide world x is
    // held between 960 - 2000 = -1040 and 0, so 380 becomes 0 while 480 - 1500 = -1020 stands.
    const Case cases[] = {
        {"without bounds", {100, 100}, Rect::ZERO, {380, 220}},
        {"a wide world at its left edge", {100, 100}, {0, 0, 2000, 640}, {0, 0}},
        {"a wide world further right", {1500, 320}, {0, 0, 2000, 640}, {-1020, 0}},
        // Boundaries 80 and 20 on both sides: fully covered, so the target never moves.
        {"a world smaller than the screen", {1500, 320}, {0, 0, 800, 600}, {-7, -7}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(followTo(c.nodePosition, c.world), c.expected) << c.name;

    EXPECT_FALSE(Follow::create(followed)->isBoundarySet());
    EXPECT_TRUE(Follow::create(followed, Rect(0, 0, 1, 1))->isBoundarySet());
    EXPECT_EQ(Follow::create(nullptr), nullptr);
}

TEST_F(SpeedFollowTest, FollowReversesToAnEqualFollowAndEndsWhenTheNodeLeaves)
{
    Follow* follow = Follow::create(followed, Rect(0, 0, 2000, 640));
    Follow* reversed = follow->reverse();
    followed->setPosition(Vec2(1500.0f, 320.0f));
    reversed->startWithTarget(world);
    // Even a step of zero time places the world, since the position depends on the followed node
    // and not on elapsed time.
    reversed->step(0.0f);
    EXPECT_EQ(world->getPosition(), Vec2(-1020.0f, 0.0f));
    EXPECT_TRUE(reversed->isDone()) << "the followed node is not running";
}

} // namespace
} // namespace tesmo::test
