/*
 * Checks 2D affine transforms against hand-worked points and against their 4x4 matrix form. The
 * same sample transform runs through application, conversion, inversion and composition, and the
 * composition tests pin down which operand acts first. Rotations are compared within a tolerance,
 * the rest mostly exactly.
 */
#include "core/math/AffineTransform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using tesmo::AffineTransform;
using tesmo::Mat4;
using tesmo::Rect;
using tesmo::Vec2;

constexpr float kHalfPi = static_cast<float>(M_PI / 2);

void expectTransformNear(const AffineTransform& actual, const AffineTransform& expected,
                         float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.a, expected.a, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
    EXPECT_NEAR(actual.c, expected.c, tolerance);
    EXPECT_NEAR(actual.d, expected.d, tolerance);
    EXPECT_NEAR(actual.tx, expected.tx, tolerance);
    EXPECT_NEAR(actual.ty, expected.ty, tolerance);
}

// The arguments are a, b, c, d, tx, ty, applied as x' = a*x + c*y + tx and y' = b*x + d*y + ty.
const AffineTransform kSample(2, 0.5f, -1, 3, 10, -4);

TEST(AffineTransform, AppliesToPointsAsAColumnMatrix)
{
    const Vec2 p = tesmo::PointApplyAffineTransform({1, 2}, kSample);
    // The point (1, 2) goes to (10, 2.5).
    EXPECT_EQ(p, Vec2(2 * 1 - 1 * 2 + 10, 0.5f * 1 + 3 * 2 - 4));

    // The Mat4 form maps the point the same way.
    Mat4 m;
    tesmo::CGAffineToGL(kSample, m.m);
    EXPECT_EQ(tesmo::PointApplyTransform({1, 2}, m), p);
}

TEST(AffineTransform, MatrixFormRoundTrips)
{
    float m[16];
    // The filler shows up in the comparison if the conversion leaves any element unwritten.
    for (float& element : m)
        element = 9.0f;
    tesmo::CGAffineToGL(kSample, m);
    // Column-major layout: a and b at 0 and 1, c and d at 4 and 5, tx and ty at 12 and 13; the
    // rest comes from the identity.
    const float expected[16] = {2, 0.5f, 0, 0, -1, 3, 0, 0, 0, 0, 1, 0, 10, -4, 0, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m[i], expected[i]) << "index " << i;

    AffineTransform back;
    tesmo::GLToCGAffine(m, &back);
    EXPECT_EQ(back, kSample);
}

TEST(AffineTransform, ConcatInvertTranslateAndRotate)
{
    EXPECT_EQ(tesmo::AffineTransformConcat(AffineTransform::IDENTITY, kSample), kSample);
    EXPECT_EQ(tesmo::AffineTransformConcat(kSample, AffineTransform::IDENTITY), kSample);

    const AffineTransform inverse = tesmo::AffineTransformInvert(kSample);
    expectTransformNear(tesmo::AffineTransformConcat(inverse, kSample), AffineTransform::IDENTITY);
    expectTransformNear(tesmo::AffineTransformConcat(kSample, inverse), AffineTransform::IDENTITY);

    // Concat is "t1 then t2": scale by 2, then move by (5, 0).
    const AffineTransform scale(2, 0, 0, 2, 0, 0);
    const AffineTransform move(1, 0, 0, 1, 5, 0);
    // (1, 1) is scaled to (2, 2) and then moved to (7, 2). In the opposite order it would land on
    // (12, 2).
    EXPECT_EQ(tesmo::PointApplyAffineTransform({1, 1}, tesmo::AffineTransformConcat(scale, move)),
              Vec2(7, 2));

    // Translate and rotate act before the transform they are given.
    const Vec2 p(1, 1);
    // The point is moved to (4, -1) before the sample maps it, giving (19, -5).
    const Vec2 translatedFirst = tesmo::PointApplyAffineTransform({p.x + 3, p.y - 2}, kSample);
    EXPECT_EQ(tesmo::PointApplyAffineTransform(p, tesmo::AffineTransformTranslate(kSample, 3, -2)),
              translatedFirst);
    const Vec2 rotatedFirst = tesmo::PointApplyAffineTransform(p.rotateByAngle(Vec2::ZERO, 0.4f), kSample);
    const Vec2 rotated = tesmo::PointApplyAffineTransform(p, tesmo::AffineTransformRotate(kSample, 0.4f));
    EXPECT_NEAR(rotated.x, rotatedFirst.x, 1e-5f);
    EXPECT_NEAR(rotated.y, rotatedFirst.y, 1e-5f);
}

TEST(AffineTransform, BoundingBoxOfRotatedRectangle)
{
    const AffineTransform quarterTurn = tesmo::AffineTransformRotate(AffineTransform::IDENTITY, kHalfPi);
    // A quarter turn sends (x, y) to (-y, x), so the 2 by 1 rectangle covers x from -1 to 0 and y
    // from 0 to 2. The result is the upright box around the turned corners.
    const Rect box = tesmo::RectApplyAffineTransform(Rect(0, 0, 2, 1), quarterTurn);
    EXPECT_NEAR(box.origin.x, -1.0f, 1e-6f);
    EXPECT_NEAR(box.origin.y, 0.0f, 1e-6f);
    EXPECT_NEAR(box.size.width, 1.0f, 1e-6f);
    EXPECT_NEAR(box.size.height, 2.0f, 1e-6f);

    Mat4 m;
    tesmo::CGAffineToGL(quarterTurn, m.m);
    EXPECT_TRUE(tesmo::RectApplyTransform(Rect(0, 0, 2, 1), m).equals(box));

    Mat4 moved;
    Mat4::createTranslation(3, 4, 5, &moved);
    // The rectangle moves by 3 and 4; the z offset of 5 has no effect on it.
    EXPECT_EQ(tesmo::RectApplyTransform(Rect(1, 1, 2, 2), moved), Rect(4, 5, 2, 2));
    // Here the order is that of the matrix product, so the second argument acts first, the reverse
    // of AffineTransformConcat.
    EXPECT_EQ(tesmo::TransformConcat(moved, m), moved * m);
}

} // namespace
