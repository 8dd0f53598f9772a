/*
 * Drives cardinal and Catmull-Rom spline actions over short point lists and checks the path, the
 * copies and reverses, and unusual input. Absolute splines put the target on the points
 * themselves, whereas relative ones add the points to the position held at the start. Two helpers
 * convert between lists of Vec2 and PointArray, so whole paths can be compared at once. An action
 * must be started on its target before updates move it, and movement made by others between
 * updates is carried along.
 */
#include "actions/CardinalSplineBy.h"
#include "actions/CardinalSplineTo.h"
#include "actions/CatmullRomBy.h"
#include "actions/CatmullRomTo.h"
#include "actions/MoveBy.h"
#include "actions/PointArray.h"

#include "actions/ActionTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <initializer_list>
#include <limits>
#include <functional>
#include <typeinfo>
#include <vector>

namespace tesmo::test
{
namespace
{

PointArray* pointsOf(std::initializer_list<Vec2> points)
{
    PointArray* array = PointArray::create(static_cast<ssize_t>(points.size()));
    for (const Vec2& point : points)
        array->addControlPoint(point);
    return array;
}

// Copies the points out in order, so that EXPECT_EQ compares length and values and not the
// identity of the arrays.
std::vector<Vec2> pointsIn(const PointArray* array)
{
    std::vector<Vec2> points;
    for (ssize_t i = 0; i < array->count(); ++i)
        points.push_back(array->getControlPointAtIndex(i));
    return points;
}

using SplineActionsTest = NodeActionTest;

TEST_F(SplineActionsTest, TheTargetPassesThroughThePoints)
{
    // Three points make two equal segments, so progress 0.5 falls exactly on the middle point.
    CardinalSplineTo* spline = CardinalSplineTo::create(1.0f, pointsOf({{0, 0}, {100, 0}, {100, 100}}), 0.0f);
    spline->startWithTarget(node);
    spline->update(0.5f);
    EXPECT_EQ(node->getPosition(), Vec2(100, 0));
    spline->update(1.0f);
    EXPECT_EQ(node->getPosition(), Vec2(100, 100));

    // An outside move stays on top of every later update.
    node->setPosition(node->getPosition() + Vec2(5, 0));
    // The spline itself gives (100, 0) here; the outside move of (5, 0) is added to it, and again
    // at the end.
    spline->update(0.5f);
    EXPECT_EQ(node->getPosition(), Vec2(105, 0));
    spline->update(1.0f);
    EXPECT_EQ(node->getPosition(), Vec2(105, 100));

    // Started again, it starts over without the old offset.
    node->setPosition(Vec2(7, 7));
    // A restart drops the gathered offset of (5, 0). The position (7, 7) does not count either,
    // because this spline is absolute.
    spline->startWithTarget(node);
    spline->update(0.0f);
    EXPECT_EQ(node->getPosition(), Vec2(0, 0));
    spline->update(1.0f);
    EXPECT_EQ(node->getPosition(), Vec2(100, 100));
}

TEST_F(SplineActionsTest, RelativeSplinesStartWhereTheTargetStands)
{
    node->setPosition(Vec2(10, 10));
    CardinalSplineBy* spline = CardinalSplineBy::create(1.0f, pointsOf({{0, 0}, {50, 0}}), 0.5f);
    // The final point (50, 0) is added to the starting position (10, 10), giving (60, 10).
    play(spline, node, {0.0f, 0.5f, 0.5f});
    EXPECT_EQ(node->getPosition(), Vec2(60, 10));

    CardinalSplineBy* reversed =
        CardinalSplineBy::create(2.0f, pointsOf({{0, 0}, {10, 0}, {10, 10}}), 0.3f)->reverse();
    // The reverse walks the differences backwards from a zero start: (10, 10) to (10, 0) is (0,
    // -10), then (10, 0) to (0, 0) adds (-10, 0), which sums to (-10, -10).
    EXPECT_EQ(pointsIn(reversed->getPoints()), (std::vector<Vec2>{{0, 0}, {0, -10}, {-10, -10}}));
    EXPECT_EQ(reversed->getDuration(), 2.0f);
    CatmullRomBy* catmullReversed = CatmullRomBy::create(1.0f, pointsOf({{0, 0}, {10, 0}, {10, 10}}))->reverse();
    EXPECT_EQ(typeid(*catmullReversed), typeid(CatmullRomBy));
    EXPECT_EQ(pointsIn(catmullReversed->getPoints()), (std::vector<Vec2>{{0, 0}, {0, -10}, {-10, -10}}));

    // A relative spline and its reverse bring the node back.
    node->setPosition(Vec2(3, 4));
    CatmullRomBy* there = CatmullRomBy::create(1.0f, pointsOf({{0, 0}, {10, 0}, {10, 10}}));
    play(there, node, {0.0f, 1.0f});
    EXPECT_EQ(node->getPosition(), Vec2(13, 14));
    // The reversed path ends at (-10, -10) relative to its own start, so from (13, 14) it arrives
    // at (3, 4) again.
    play(there->reverse(), node, {0.0f, 1.0f});
    EXPECT_EQ(node->getPosition(), Vec2(3, 4));
}

TEST_F(SplineActionsTest, CopiesAndReversesKeepTheirClassAndPoints)
{
    PointArray* points = pointsOf({{0, 0}, {1, 2}, {3, 4}});
    CatmullRomTo* catmull = CatmullRomTo::create(2.0f, points);
    CatmullRomTo* copy = catmull->clone();
    // typeid of the dereferenced pointer yields the dynamic class, so a copy sliced down to a base
    // class would fail even though the pointer type fits.
    EXPECT_EQ(typeid(*copy), typeid(CatmullRomTo));
    // The copy must hold an array of its own with equal values; sharing one would let a change to
    // either action's points alter the other.
    EXPECT_NE(copy->getPoints(), points);
    EXPECT_EQ(pointsIn(copy->getPoints()), pointsIn(points));
    EXPECT_EQ(copy->getDuration(), 2.0f);
    CatmullRomTo* reversed = catmull->reverse();
    // An absolute reverse only turns the order round, unlike the relative one, which rebuilds the
    // points from differences.
    EXPECT_EQ(pointsIn(reversed->getPoints()), (std::vector<Vec2>{{3, 4}, {1, 2}, {0, 0}}));
    // The static type is the base class here, and the typeid check below shows that the relative
    // behaviour survives cloning.
    CardinalSplineTo* relativeCopy = CardinalSplineBy::create(1.0f, points, 0.0f)->clone();
    CardinalSplineTo* absoluteReverse = CardinalSplineTo::create(1.0f, points, 0.0f)->reverse();
    EXPECT_EQ(typeid(*relativeCopy), typeid(CardinalSplineBy));
    EXPECT_EQ(typeid(*absoluteReverse), typeid(CardinalSplineTo));

    // Catmull-Rom is the cardinal spline of tension 0.5.
    Node* other = Node::create();
    // 0.3 of 2 seconds is progress 0.15, between two points, where the tension shapes the curve.
    // At a control point any tension would give the same position.
    play(catmull, node, {0.0f, 0.3f});
    play(CardinalSplineTo::create(2.0f, points, 0.5f), other, {0.0f, 0.3f});
    EXPECT_EQ(node->getPosition(), other->getPosition());
}

TEST_F(SplineActionsTest, FewPointsAndOddTimes)
{
    struct Case
    {
        const char* name;
        // Each check runs later, in the loop below, and works on the fixture's shared node, so a
        // case sets the node's position itself wherever its result depends on it.
        std::function<void()> check;
    };
    const Case cases[] = {
        {"without points the target stays and copies have none",
         [&]
         {
             auto* spline = new CardinalSplineTo();
             spline->autorelease();
             // Initialising without points succeeds, and the null array then has to survive
             // stepping, cloning and reversing.
             EXPECT_TRUE(spline->initWithDuration(1.0f, nullptr, 0.0f));
             node->setPosition(Vec2(4, 5));
             play(spline, node, {0.0f, 0.5f, 0.5f});
             EXPECT_EQ(node->getPosition(), Vec2(4, 5));
             EXPECT_EQ(spline->clone()->getPoints(), nullptr);
             EXPECT_EQ(spline->reverse()->getPoints(), nullptr);
             EXPECT_EQ(CardinalSplineBy::create(1.0f, nullptr, 0.0f)->reverse()->getPoints(), nullptr);
         }},
        {"one point holds the target on it",
         [&]
         {
             CardinalSplineTo* spline = CardinalSplineTo::create(1.0f, pointsOf({{8, 9}}), 0.0f);
             play(spline, node, {0.0f, 0.5f});
             EXPECT_EQ(node->getPosition(), Vec2(8, 9));
             spline->update(1.0f);
             EXPECT_EQ(node->getPosition(), Vec2(8, 9));
         }},
        {"times far outside 0..1, infinite or no number leave the path intact",
         [&]
         {
             CardinalSplineTo* spline = CardinalSplineTo::create(1.0f, pointsOf({{0, 0}, {10, 0}}), 0.0f);
             node->setPosition(Vec2(0, 0));
             spline->startWithTarget(node);
             spline->update(std::numeric_limits<float>::quiet_NaN());
             spline->update(1e30f);
             spline->update(-1e30f);
             spline->update(std::numeric_limits<float>::infinity());
             // Whatever the four odd times did in between, the node ends on the path's start.
             EXPECT_EQ(node->getPosition(), Vec2(0, 0));
             // Reaching exactly (5, 0) also shows that no offset was left behind, since a stray
             // difference from the last position would be carried into later updates.
             spline->update(0.5f);
             EXPECT_EQ(node->getPosition(), Vec2(5, 0));
         }},
        {"before its start, or on a node set without a start, it moves nothing",
         [&]
         {
             node->setPosition(Vec2(1, 1));
             CardinalSplineBy* spline = CardinalSplineBy::create(1.0f, pointsOf({{0, 0}, {10, 0}}), 0.0f);
             // No target is set yet, so this update has nothing to move and must return without
             // touching one.
             spline->update(1.0f);
             spline->setTarget(node);
             // Setting the target alone records no starting position. A started spline would take
             // the node from (1, 1) to (11, 1) at progress 1.
             spline->update(1.0f);
             spline->step(1.0f);
             Vec2 somewhere(50, 50);
             spline->updatePosition(somewhere);
             EXPECT_EQ(node->getPosition(), Vec2(1, 1));
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.check();
        endFrame();
    }
}

} // namespace
} // namespace tesmo::test
