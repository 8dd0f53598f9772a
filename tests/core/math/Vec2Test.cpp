/*
 * Pins the numeric contract of Vec2: how close two vectors must be to count as equal, what
 * normalising does to very short vectors, which way rotation turns, and when two lines intersect.
 * Each test stands alone and most of the checks run over a local table of cases. The intersection
 * tests treat the lines as infinite and also check that a refusal leaves the outputs as they were.
 */
#include "core/math/Vec2.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using tesmo::Vec2;

TEST(Vec2, EqualsComparesWithinFloatEpsilonStrictly)
{
    struct Case
    {
        Vec2 a;
        Vec2 b;
        bool equal;
    };
    const Case cases[] = {
        {{1e-8f, 0.0f}, {0.0f, 0.0f}, true},
        {{1e-6f, 0.0f}, {0.0f, 0.0f}, false},
        {{0.0f, 1e-6f}, {0.0f, 0.0f}, false},
        {{0.0f, 0.0f}, {0.0f, 1.1920928955078125e-7f}, false}, // exactly the epsilon apart
        {{5.0f, -3.0f}, {5.0f, -3.0f}, true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.a.equals(c.b), c.equal) << c.a.x << "," << c.a.y << " vs " << c.b.x << "," << c.b.y;
        // Swapping the operands must give the same answer, which a comparison that forgot the
        // absolute difference would not.
        EXPECT_EQ(c.b.equals(c.a), c.equal);
    }
}

TEST(Vec2, NormalizeGivesUnitLengthAndLeavesZeroAlone)
{
    struct Case
    {
        Vec2 in;
        Vec2 out;
    };
    // The square of 1e-38 underflows to zero in float, so that vector's squared length looks the
    // same as that of the zero vector.
    const Case cases[] = {
        {{0.0f, 0.0f}, {0.0f, 0.0f}},   {{3.0f, 4.0f}, {0.6f, 0.8f}},     {{1.0f, 0.0f}, {1.0f, 0.0f}},
        {{0.0f, -2.0f}, {0.0f, -1.0f}}, {{1e-38f, 0.0f}, {1e-38f, 0.0f}}, // below the length tolerance:
                                                                          // unchanged
    };
    for (const Case& c : cases)
    {
        const Vec2 copy = c.in.getNormalized();
        Vec2 inPlace = c.in;
        inPlace.normalize();
        EXPECT_FLOAT_EQ(copy.x, c.out.x);
        EXPECT_FLOAT_EQ(copy.y, c.out.y);
        // Exact comparison: the copying and the in-place form must agree to the last bit, also
        // where the vector is left alone.
        EXPECT_EQ(inPlace, copy);
    }
}

TEST(Vec2, RotateByAngleTurnsCounterClockwiseAboutThePivot)
{
    const Vec2 quarter = Vec2(1.0f, 0.0f).rotateByAngle(Vec2::ZERO, static_cast<float>(M_PI / 2));
    // The angle is pi/2 rounded to float, so the cosine is not exactly zero and the result needs a
    // tolerance.
    EXPECT_NEAR(quarter.x, 0.0f, 1e-6f);
    EXPECT_NEAR(quarter.y, 1.0f, 1e-6f);

    // Relative to the pivot the point is (1, 0); half a turn makes it (-1, 0), and adding the
    // pivot back gives (1, 2).
    const Vec2 aboutPivot = Vec2(3.0f, 2.0f).rotateByAngle(Vec2(2.0f, 2.0f), static_cast<float>(M_PI));
    EXPECT_NEAR(aboutPivot.x, 1.0f, 1e-6f);
    EXPECT_NEAR(aboutPivot.y, 2.0f, 1e-6f);
}

TEST(Vec2, IsLineIntersectGivesParametersAlongBothLines)
{
    float s = 0.0f;
    float t = 0.0f;
    // A-B along x from 0 to 4, C-D along y through x = 1 from -1 to 3.
    ASSERT_TRUE(Vec2::isLineIntersect({0, 0}, {4, 0}, {1, -1}, {1, 3}, &s, &t));
    // They cross at (1, 0): 1 of 4 units along A-B, and 1 of 4 units up from y = -1 along C-D.
    EXPECT_FLOAT_EQ(s, 0.25f);
    EXPECT_FLOAT_EQ(t, 0.25f);

    // Infinite lines: a crossing outside both segments still counts.
    ASSERT_TRUE(Vec2::isLineIntersect({0, 0}, {1, 0}, {3, 1}, {3, 2}, &s, &t));
    // The crossing is (3, 0), three lengths of A-B from A and one length of C-D before C, hence
    // the negative t.
    EXPECT_FLOAT_EQ(s, 3.0f);
    EXPECT_FLOAT_EQ(t, -1.0f);

    EXPECT_TRUE(Vec2::isLineIntersect({0, 0}, {1, 1}, {0, 1}, {1, 0})); // outputs are optional
}

TEST(Vec2, IsLineIntersectRejectsParallelAndDegenerateLinesWithoutWriting)
{
    struct Case
    {
        Vec2 a, b, c, d;
    };
    const Case cases[] = {
        {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, // parallel
        {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, // coincident
        {{1, 1}, {1, 1}, {0, 0}, {1, 0}}, // A = B
        {{0, 0}, {1, 0}, {2, 2}, {2, 2}}, // C = D
    };
    for (const Case& c : cases)
    {
        // Two different marker values, so a write to either output shows up below.
        float s = 42.0f;
        float t = 43.0f;
        EXPECT_FALSE(Vec2::isLineIntersect(c.a, c.b, c.c, c.d, &s, &t));
        EXPECT_EQ(s, 42.0f);
        EXPECT_EQ(t, 43.0f);
    }
}

} // namespace
