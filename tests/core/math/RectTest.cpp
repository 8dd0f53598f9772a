/*
 * Exercises Rect and Size through their public calls alone, with no fixture or shared state.
 * Tables of cases pin how borders count for points and for overlapping rectangles, and single
 * checks cover tolerance, edge values and sizes below zero. Results that are exact in float are
 * compared directly, the rest through equals or float comparisons.
 */
#include "core/math/Rect.h"

#include <gtest/gtest.h>

namespace
{

using tesmo::Rect;
using tesmo::Size;
using tesmo::Vec2;

TEST(Rect, ContainsPointIncludesTheBorder)
{
    const Rect r(0, 0, 10, 10);
    struct Case
    {
        Vec2 p;
        bool inside;
    };
    // Four points on the border or inside, then one point just past each of the four sides, 0.001
    // out, so a wrong comparison on one side fails on its own.
    const Case cases[] = {
        {{0, 0}, true},        {{10, 10}, true},      {{10, 0}, true},       {{5, 5}, true},
        {{10.001f, 5}, false}, {{-0.001f, 5}, false}, {{5, 10.001f}, false}, {{5, -0.001f}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(r.containsPoint(c.p), c.inside) << c.p.x << "," << c.p.y;
}

TEST(Rect, IntersectsRectCountsTouchingEdgesAndCorners)
{
    const Rect r(0, 0, 10, 10);
    struct Case
    {
        Rect other;
        bool intersects;
    };
    const Case cases[] = {
        {{10, 0, 5, 5}, true},     // shares the right edge
        {{10, 10, 5, 5}, true},    // shares a corner
        {{-5, -5, 5, 5}, true},    // shares the opposite corner
        {{2, 2, 1, 1}, true},      // inside
        {{-5, -5, 20, 20}, true},  // around
        {{10.5f, 0, 5, 5}, false}, // right of it
        {{0, 10.5f, 5, 5}, false}, // above
        {{-6, 0, 5, 5}, false},    // left of it
        {{0, -6, 5, 5}, false},    // below
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(r.intersectsRect(c.other), c.intersects) << c.other.origin.x << "," << c.other.origin.y;
        // Asked the other way round too, since overlap must not depend on which rectangle is the
        // receiver.
        EXPECT_EQ(c.other.intersectsRect(r), c.intersects);
    }
}

TEST(Rect, EqualsAndEdgesWithinFloatEpsilon)
{
    // The tolerance is absolute, so it shows near zero.
    EXPECT_TRUE(Rect::ZERO.equals(Rect(1e-8f, -1e-8f, 1e-8f, -1e-8f)));
    // 1e-6 is above the float epsilon of about 1.19e-7, so a difference in one component is enough
    // to make them unequal.
    EXPECT_FALSE(Rect::ZERO.equals(Rect(1e-6f, 0, 0, 0)));
    EXPECT_FALSE(Rect::ZERO.equals(Rect(0, 0, 0, 1e-6f)));

    const Rect r(1, 2, 3, 4);
    EXPECT_FLOAT_EQ(r.getMaxX(), 4.0f);
    EXPECT_FLOAT_EQ(r.getMaxY(), 6.0f);

    // Negative sizes are kept, not normalised.
    const Rect flipped(0, 0, -2, -3);
    EXPECT_FLOAT_EQ(flipped.getMaxX(), -2.0f);
    // The x range runs from 0 to -2, which no x can satisfy, so even a point between the two
    // corners is outside.
    EXPECT_FALSE(flipped.containsPoint({-1, -1}));
}

TEST(Size, ArithmeticAndEquals)
{
    const Size a(3, 4);
    EXPECT_EQ(a + Size(1, 1), Size(4, 5));
    EXPECT_EQ(a - Size(1, 2), Size(2, 2));
    EXPECT_EQ(a * 0.5f, Size(1.5f, 2));
    EXPECT_TRUE(Size::ZERO.equals(Size(1e-8f, -1e-8f)));
    EXPECT_FALSE(Size::ZERO.equals(Size(0, 1e-6f)));
}

} // namespace
