/*
 * Checks the editable list of control points and the spline formula that blends between such
 * points. The array tests build a small array with arrayOf(), edit it, and read it back with
 * pointsOf(), so each comparison covers the count, the order and the values together. Edits
 * outside the valid range are expected to change nothing, while reads outside it clamp to an end.
 * The spline tests call the free function directly and need no fixture.
 */
#include "actions/CardinalSplineAt.h"
#include "actions/PointArray.h"
#include "core/PoolManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace tesmo::test
{
namespace
{

// Reads through the public getter with indices below count(), where clamping plays no part, so a
// wrong count shows up as a wrong length.
std::vector<Vec2> pointsOf(const PointArray& array)
{
    std::vector<Vec2> points;
    for (ssize_t i = 0; i < array.count(); ++i)
        points.push_back(array.getControlPointAtIndex(i));
    return points;
}

// The size passed to create() is only a capacity: the array starts empty and the points are
// appended one by one.
PointArray* arrayOf(std::initializer_list<Vec2> points)
{
    PointArray* array = PointArray::create(static_cast<ssize_t>(points.size()));
    for (const Vec2& point : points)
        array->addControlPoint(point);
    return array;
}

class PointArrayTest : public ::testing::Test
{
protected:
    // Arrays made by create(), clone() and reverse() are not released by the tests; clearing the
    // pool after each test lets them go.
    void TearDown() override { PoolManager::getInstance()->getCurrentPool()->clear(); }
};

// Insertion accepts indices 0 to count, replacing and removing only 0 to count - 1. With three
// points, index 3 therefore appends on insert but is ignored by the other two.
TEST_F(PointArrayTest, EditsAndReads)
{
    struct Case
    {
        const char* name;
        std::function<void(PointArray*)> edit;
        std::vector<Vec2> expected;
    };
    const Vec2 a(1, 2), b(3, 4), c(5, 6), z(9, 9);
    // The vector given to setControlPoints and the point in it come from new and are not deleted
    // here, since the array takes them over.
    const std::vector<Case> cases = {
        {"append keeps order", [](PointArray*) {}, {a, b, c}},
        {"insert at the front", [&](PointArray* p) { p->insertControlPoint(z, 0); }, {z, a, b, c}},
        {"insert at the count appends", [&](PointArray* p) { p->insertControlPoint(z, 3); }, {a, b, c, z}},
        {"insert past the count is ignored", [&](PointArray* p) { p->insertControlPoint(z, 4); }, {a, b, c}},
        {"insert at a negative index is ignored", [&](PointArray* p) { p->insertControlPoint(z, -1); }, {a, b, c}},
        {"replace the last", [&](PointArray* p) { p->replaceControlPoint(z, 2); }, {a, b, z}},
        {"replace at the count is ignored", [&](PointArray* p) { p->replaceControlPoint(z, 3); }, {a, b, c}},
        {"replace at a negative index is ignored", [&](PointArray* p) { p->replaceControlPoint(z, -1); }, {a, b, c}},
        {"remove the middle", [](PointArray* p) { p->removeControlPointAtIndex(1); }, {a, c}},
        {"remove at the count is ignored", [](PointArray* p) { p->removeControlPointAtIndex(3); }, {a, b, c}},
        {"remove at a negative index is ignored", [](PointArray* p) { p->removeControlPointAtIndex(-1); }, {a, b, c}},
        {"set points takes the sequence",
         [&](PointArray* p) { p->setControlPoints(new std::vector<Vec2*>{new Vec2(z)}); }, {z}},
        {"set null points empties", [](PointArray* p) { p->setControlPoints(nullptr); }, {}},
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        // A fresh array for each case keeps one edit from showing in the next.
        PointArray* array = arrayOf({a, b, c});
        testCase.edit(array);
        EXPECT_EQ(pointsOf(*array), testCase.expected);
    }
}

TEST_F(PointArrayTest, IndexReadsClampAndEmptyGivesOrigin)
{
    PointArray* array = arrayOf({Vec2(1, 1), Vec2(2, 2), Vec2(3, 3)});
    EXPECT_EQ(array->getControlPointAtIndex(-3), Vec2(1, 1));
    // Index 3 + 5 = 8 lies past the last index, 2, and gives the last point.
    EXPECT_EQ(array->getControlPointAtIndex(array->count() + 5), Vec2(3, 3));

    PointArray* empty = PointArray::create(100);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->count(), 0);
    // With no point to clamp to, the getter falls back to the origin.
    EXPECT_EQ(empty->getControlPointAtIndex(0), Vec2(0, 0));
    EXPECT_EQ(empty->getControlPointAtIndex(-1), Vec2(0, 0));
    // Index 0 equals the count here, so both edits are out of range and leave the array empty.
    empty->removeControlPointAtIndex(0);
    empty->replaceControlPoint(Vec2(1, 1), 0);
    EXPECT_EQ(empty->count(), 0);

    PointArray* emptied = arrayOf({Vec2(1, 1)});
    emptied->setControlPoints(nullptr);
    // An array emptied with null must still have storage to append to.
    emptied->addControlPoint(Vec2(4, 4));
    EXPECT_EQ(pointsOf(*emptied), std::vector<Vec2>{Vec2(4, 4)});
}

TEST_F(PointArrayTest, HugeOrNegativeCapacityStillGivesAnEmptyArray)
{
    // The capacity is a hint that must not make creation fail: -1 makes no sense as a size, and 2
    // to the 40th points would need terabytes if really reserved. The shift needs a 64-bit
    // ssize_t.
    for (ssize_t capacity : {ssize_t{-1}, ssize_t{0}, ssize_t{1} << 40})
    {
        PointArray* array = PointArray::create(capacity);
        ASSERT_NE(array, nullptr);
        EXPECT_EQ(array->count(), 0);
    }
}

TEST_F(PointArrayTest, CloneAndReverseCopyThePoints)
{
    PointArray* array = arrayOf({Vec2(0, 0), Vec2(10, 0), Vec2(10, 10)});
    PointArray* copy = array->clone();
    PointArray* reversed = array->reverse();
    // Changing the source after both copies were made would show in them if they shared its
    // points.
    array->replaceControlPoint(Vec2(7, 7), 0);
    EXPECT_EQ(pointsOf(*copy), (std::vector<Vec2>{Vec2(0, 0), Vec2(10, 0), Vec2(10, 10)}));
    EXPECT_EQ(pointsOf(*reversed), (std::vector<Vec2>{Vec2(10, 10), Vec2(10, 0), Vec2(0, 0)}));
    // Reversing an empty array must cope with there being no last index.
    EXPECT_EQ(PointArray::create(0)->reverse()->count(), 0);
}

TEST(CardinalSplineAt, EndsOfTheSegmentForAnyTension)
{
    // The outer points p0 and p3 only shape the tangents, which weigh nothing at either end, so
    // the curve passes through p1 at 0 and p2 at 1 whatever the tension.
    const Vec2 p0(-7, 3), p1(1, 2), p2(40, -5), p3(90, 80);
    for (float tension : {-2.0f, 0.0f, 0.5f, 1.0f, 3.5f})
    {
        SCOPED_TRACE(tension);
        EXPECT_EQ(ccCardinalSplineAt(p0, p1, p2, p3, tension, 0.0f), p1);
        EXPECT_EQ(ccCardinalSplineAt(p0, p1, p2, p3, tension, 1.0f), p2);
    }
}

TEST(CardinalSplineAt, WeightsOfTheSegment)
{
    // Tension 1 is the Hermite blend with zero tangents: halfway lies at the midpoint,
    // whatever the neighbours.
    const Vec2 mid = ccCardinalSplineAt(Vec2(-100, 50), Vec2(0, 0), Vec2(10, 20), Vec2(500, -9), 1.0f, 0.5f);
    EXPECT_FLOAT_EQ(mid.x, 5.0f);
    EXPECT_FLOAT_EQ(mid.y, 10.0f);
    // Tension 0 along a straight, evenly spaced line keeps to it at an even pace.
    const Vec2 quarter = ccCardinalSplineAt(Vec2(0, 0), Vec2(10, 0), Vec2(20, 0), Vec2(30, 0), 0.0f, 0.25f);
    // From 10 towards 20, a quarter of the way is 12.5; with tension 1 the same call would ease in
    // and give 11.5625.
    EXPECT_FLOAT_EQ(quarter.x, 12.5f);
    EXPECT_FLOAT_EQ(quarter.y, 0.0f);
}

} // namespace
} // namespace tesmo::test
