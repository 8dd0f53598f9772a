#include "core/math/PolylineOutline.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using tesmo::Vec2;

void expectVec2Near(const Vec2& actual, const Vec2& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
}

TEST(PolylineOutline, SinglePointWritesNothing)
{
    const Vec2 point(1, 1);
    Vec2 vertices[2] = {{7, 7}, {7, 7}};
    tesmo::ccVertexLineToPolygon(&point, 4, vertices, 0, 1);
    EXPECT_EQ(vertices[0], Vec2(7, 7));
    EXPECT_EQ(vertices[1], Vec2(7, 7));
}

TEST(PolylineOutline, StraightLineGetsAnUntwistedStripHalfTheStrokeEachSide)
{
    const Vec2 points[] = {{0, 0}, {10, 0}, {20, 0}, {30, 0}};
    Vec2 vertices[8];
    tesmo::ccVertexLineToPolygon(points, 4, vertices, 0, 4);
    for (int i = 0; i < 4; ++i)
    {
        // Every pair keeps the same side first, so no quad of the strip is twisted.
        expectVec2Near(vertices[2 * i], {points[i].x, -2}, "first of pair");
        expectVec2Near(vertices[2 * i + 1], {points[i].x, 2}, "second of pair");
    }
}

// Whether the quad of segment i has crossing diagonals, that is, is not twisted.
bool segmentIsUntwisted(const Vec2* vertices, int i)
{
    const Vec2& p1 = vertices[2 * i];
    const Vec2& p2 = vertices[2 * i + 1];
    const Vec2& p3 = vertices[2 * i + 2];
    const Vec2& p4 = vertices[2 * i + 3];
    float s = 0.0f;
    float t = 0.0f;
    return Vec2::isLineIntersect(p1, p4, p2, p3, &s, &t) && s >= 0 && s <= 1 && t >= 0 && t <= 1;
}

TEST(PolylineOutline, CornersKeepTheStripAroundThePoint)
{
    // A right-angle turn at (10, 0), then a sharp 30-degree one at (10, 10).
    const Vec2 points[] = {{0, 0}, {10, 0}, {10, 10}, {5, 10 - 8.660254f}};
    Vec2 vertices[8];
    tesmo::ccVertexLineToPolygon(points, 2, vertices, 0, 4);
    for (int i = 0; i < 4; ++i)
    {
        // Each pair sits symmetrically about its point, one stroke apart.
        const Vec2 middle = (vertices[2 * i] + vertices[2 * i + 1]) * 0.5f;
        expectVec2Near(middle, points[i], "pair centre");
        EXPECT_NEAR((vertices[2 * i] - vertices[2 * i + 1]).length(), 2.0f, 1e-5f);
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(segmentIsUntwisted(vertices, i)) << "segment " << i;

    // At the right-angle corner the pair lies along the bisector, (-1, 1)/sqrt(2) from the point.
    const Vec2 rightAngle = vertices[2] - points[1];
    EXPECT_NEAR(std::fabs(rightAngle.x), std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(rightAngle.x, -rightAngle.y, 1e-5f);

    // At the sharp corner it lies across the bisector instead.
    const Vec2 bisector = ((points[1] - points[2]).getNormalized() + (points[3] - points[2]).getNormalized());
    EXPECT_NEAR((vertices[4] - points[2]).dot(bisector), 0.0f, 1e-5f);
}

TEST(PolylineOutline, OffsetComputesOnlyTheNewPoints)
{
    const Vec2 points[] = {{0, 0}, {10, 0}, {20, 0}, {30, 0}};
    Vec2 full[8];
    tesmo::ccVertexLineToPolygon(points, 4, full, 0, 4);

    Vec2 grown[8];
    tesmo::ccVertexLineToPolygon(points, 4, grown, 0, 3);
    const Vec2 untouched(99, 99);
    grown[6] = untouched;
    grown[7] = untouched;
    tesmo::ccVertexLineToPolygon(points, 4, grown, 3, 1);
    expectVec2Near(grown[6], full[6], "new point");
    expectVec2Near(grown[7], full[7], "new point");
}

TEST(PolylineOutline, LineIntersectParameterAlongFirstLine)
{
    float t = 5.0f;
    ASSERT_TRUE(tesmo::ccVertexLineIntersect(0, 0, 4, 0, 1, -1, 1, 1, &t));
    EXPECT_NEAR(t, 0.25f, 1e-6f);
    ASSERT_TRUE(tesmo::ccVertexLineIntersect(0, 0, 2, 2, 0, 2, 2, 0, &t));
    EXPECT_NEAR(t, 0.5f, 1e-6f);

    t = 5.0f;
    EXPECT_FALSE(tesmo::ccVertexLineIntersect(0, 0, 1, 0, 0, 1, 1, 1, &t)); // parallel
    EXPECT_FALSE(tesmo::ccVertexLineIntersect(1, 1, 1, 1, 0, 0, 1, 0, &t)); // A = B
    EXPECT_FALSE(tesmo::ccVertexLineIntersect(0, 0, 1, 0, 2, 2, 2, 2, &t)); // C = D
    EXPECT_EQ(t, 5.0f);
}

} // namespace
