/*
 * Checks a 4x4 matrix stored column by column: products, inversion, camera and projection setup,
 * rotation, vector transforms and decomposition, plus a shortcut product for matrices that merely
 * scale and move. Most expectations are worked by hand or compare two routes to the same result.
 * The comparison is exact where the arithmetic allows it and uses a tolerance where trigonometry
 * or division rounds.
 */
#include "core/math/Mat4.h"
#include "core/math/Quaternion.h"
#include "core/math/ScaleTranslation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

namespace
{

using tesmo::Mat4;
using tesmo::Quaternion;
using tesmo::Vec3;
using tesmo::Vec4;

constexpr float kQuarterTurn = static_cast<float>(M_PI / 2);

void expectMatrixNear(const Mat4& actual, const Mat4& expected, float tolerance)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << "index " << i;
}

void expectVec3Near(const Vec3& actual, const Vec3& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Gives a destination a recognisable content, so a test can tell whether a function wrote every
// element or none.
Mat4 filledWith(float value)
{
    Mat4 m;
    for (float& element : m.m)
        element = value;
    return m;
}

// A general invertible matrix with no zero elements.
const Mat4 kGeneral(2, 3, 1, 5, 1, 0.5f, 7, 2, 4, 1, 3, 1, 0.25f, 2, 1, 6);

TEST(Mat4, SixteenFloatConstructorReadsRowsIntoColumnMajorMemory)
{
    const Mat4 m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    // Index 4 starts the second column, so it holds the second argument, 2, while index 1 holds 5
    // from the second row. The last column, from 12 on, carries the translation.
    EXPECT_EQ(m.m[4], 2.0f);
    EXPECT_EQ(m.m[1], 5.0f);
    EXPECT_EQ(m.m[3], 13.0f);
    EXPECT_EQ(m.m[12], 4.0f);

    // The pointer constructor takes memory order and does not transpose, so the same matrix is
    // listed here by columns.
    const float memory[16] = {1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16};
    EXPECT_EQ(Mat4(memory), m);
    EXPECT_TRUE(Mat4().isIdentity());
}

TEST(Mat4, MultiplyComposesRightToLeftAndAllowsAliasing)
{
    // Hand-computed: [1 2; 0 1]·[1 0; 3 1] = [7 2; 3 1] in the upper-left corner.
    const Mat4 a(1, 2, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    const Mat4 b(1, 0, 0, 0, 3, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    EXPECT_EQ(a * b, Mat4(7, 2, 0, 0, 3, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));

    // Translate after scaling: T·S moves the scaled point.
    Mat4 translate;
    Mat4::createTranslation(1, 2, 3, &translate);
    Mat4 scale;
    scale.scale({2, 2, 2});
    Vec3 p(1, 1, 1);
    (translate * scale).transformPoint(&p);
    // (1, 1, 1) is scaled to (2, 2, 2) and then moved by (1, 2, 3).
    EXPECT_EQ(p, Vec3(3, 4, 5));
    p = Vec3(1, 1, 1);
    (scale * translate).transformPoint(&p);
    // In the other order the point moves to (2, 3, 4) first and the scale doubles the offset as
    // well.
    EXPECT_EQ(p, Vec3(4, 6, 8));

    Mat4 separate;
    Mat4::multiply(kGeneral, a, &separate);
    Mat4 intoFirst = kGeneral;
    // The destination is also an operand. Writing results straight into it would overwrite
    // elements that later sums still need.
    Mat4::multiply(intoFirst, a, &intoFirst);
    Mat4 intoSecond = a;
    Mat4::multiply(kGeneral, intoSecond, &intoSecond);
    EXPECT_EQ(intoFirst, separate);
    EXPECT_EQ(intoSecond, separate);

    Mat4 square = kGeneral;
    // The hardest aliasing case: both operands and the destination are one matrix.
    Mat4::multiply(square, square, &square);
    EXPECT_EQ(square, kGeneral * kGeneral);

    Mat4 halved;
    Mat4::multiply(kGeneral, 0.5f, &halved);
    EXPECT_EQ(halved.m[7], kGeneral.m[7] * 0.5f);
}

TEST(Mat4, ScaleTranslationProductGivesTheFullProduct)
{
    struct Case
    {
        const char* name;
        Vec3 scale;
        Vec3 translation;
    };
    const Case cases[] = {
        {"identity", {1, 1, 1}, {0, 0, 0}},
        {"translation", {1, 1, 1}, {12.5f, -3.25f, 0.5f}},
        {"scale", {2, 0.5f, 3}, {0, 0, 0}},
        {"mirror", {-1.5f, 2, -1}, {7, 8, 9}},
        {"flattened", {0, 0, 1}, {-4, 4, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mat4 scaleTranslation;
        Mat4::createTranslation(c.translation, &scaleTranslation);
        // scale() multiplies from the right, so it acts before the translation and leaves the
        // offset as given.
        scaleTranslation.scale(c.scale);

        Mat4 full;
        Mat4::multiply(kGeneral, scaleTranslation, &full);
        // The shortcut product relies on this shape of its right operand, so the test stops if a
        // case does not have it.
        ASSERT_TRUE(tesmo::isScaleTranslation(scaleTranslation));
        Mat4 quick;
        tesmo::multiplyScaleTranslation(kGeneral, scaleTranslation, &quick);
        // The shortcut must reproduce the full product exactly, not just closely, so that either
        // can stand in for the other.
        EXPECT_EQ(full, quick);

        Mat4 intoFirst = kGeneral;
        tesmo::multiplyScaleTranslation(intoFirst, scaleTranslation, &intoFirst);
        EXPECT_EQ(full, intoFirst);
        Mat4 intoSecond = scaleTranslation;
        // Both ways of aliasing are tried, as the destination may replace the left or the right
        // operand.
        tesmo::multiplyScaleTranslation(kGeneral, intoSecond, &intoSecond);
        EXPECT_EQ(full, intoSecond);
    }
}

TEST(Mat4, OnlyAxisScalesAndTranslationsCountAsScaleTranslation)
{
    Mat4 negativeZeros;
    // -0.0f equals 0.0f in a float comparison, so it must be accepted; comparing bit patterns
    // would reject it.
    negativeZeros.m[1] = -0.0f;
    negativeZeros.m[4] = -0.0f;
    Mat4 turned;
    Mat4::createRotationX(0.25f, &turned);
    Mat4 perspective;
    Mat4::createPerspective(60.0f, 1.5f, 1.0f, 100.0f, &perspective);
    // A NaN is unequal to everything, so the test for zero fails and the matrix is refused.
    const float nan = std::nanf("");
    struct Case
    {
        const char* name;
        int index; // -1: the matrix as it stands
        float value;
        // A reference, so the matrices named in the table have to outlive it.
        const Mat4& matrix;
        bool expected;
    };
    // Each case alters at most one element. A scale of 0 still qualifies, while anything nonzero
    // off the diagonal, in the projective row, or a corner other than 1 does not.
    const Case cases[] = {
        {"identity", -1, 0, Mat4::IDENTITY, true},
        {"translation", 13, -4.5f, Mat4::IDENTITY, true},
        {"scale", 10, 0.0f, Mat4::IDENTITY, true},
        {"negative zeros off the diagonal", -1, 0, negativeZeros, true},
        {"rotation", -1, 0, turned, false},
        {"perspective", -1, 0, perspective, false},
        {"skew", 4, 0.5f, Mat4::IDENTITY, false},
        {"projective row", 3, 0.001f, Mat4::IDENTITY, false},
        {"corner other than 1", 15, 2.0f, Mat4::IDENTITY, false},
        {"negative zero corner", 15, -0.0f, Mat4::IDENTITY, false},
        {"not a number off the diagonal", 8, nan, Mat4::IDENTITY, false},
    };
    for (const Case& c : cases)
    {
        // Works on a copy, since several cases share the identity.
        Mat4 m = c.matrix;
        if (c.index >= 0)
            m.m[c.index] = c.value;
        EXPECT_EQ(c.expected, tesmo::isScaleTranslation(m)) << c.name;
    }
}

TEST(Mat4, InverseUndoesInvertibleMatrices)
{
    Mat4 translation;
    Mat4::createTranslation(1, -2, 3, &translation);
    Mat4 rotation;
    Mat4::createRotationX(0.7f, &rotation);
    Mat4 perspective;
    Mat4::createPerspective(60, 1.5f, 0.1f, 100, &perspective);
    Mat4 scaled = translation;
    scaled.scale({2, 0.5f, 4});

    for (const Mat4& m : {translation, rotation, perspective, scaled, kGeneral})
    {
        Mat4 inverted = m;
        ASSERT_TRUE(inverted.inverse());
        // Both orders are checked, because matrix products do not commute.
        expectMatrixNear(m * inverted, Mat4::IDENTITY, 1e-5f);
        expectMatrixNear(inverted * m, Mat4::IDENTITY, 1e-5f);
    }

    Mat4 expected;
    Mat4::createTranslation(-1, 2, -3, &expected);
    // The inverse of a pure translation needs no rounding here, so it is compared exactly.
    // getInversed leaves its source as it was.
    EXPECT_EQ(translation.getInversed(), expected);
}

TEST(Mat4, InverseOfSingularMatrixFailsAndLeavesItUnchanged)
{
    // Two equal rows make the determinant 0, so no inverse exists.
    const Mat4 twoEqualRows(1, 2, 3, 4, 1, 2, 3, 4, 0, 1, 0, 0, 0, 0, 0, 1);
    const Mat4 zero = filledWith(0.0f);
    for (const Mat4& singular : {twoEqualRows, zero})
    {
        Mat4 m = singular;
        EXPECT_FALSE(m.inverse());
        EXPECT_EQ(m, singular);
        // getInversed hands back the matrix itself when there is no inverse. A caller that must
        // know has to use inverse() and its return value.
        EXPECT_EQ(singular.getInversed(), singular);
    }
}

TEST(Mat4, PerspectiveAtDegenerateFieldOfViewLeavesDestinationUntouched)
{
    // The projection divides by the tangent of half the angle: that tangent is 0 at 0 and 360
    // degrees and undefined at 180 and -180.
    for (float fieldOfView : {0.0f, 180.0f, 360.0f, -180.0f})
    {
        Mat4 m = filledWith(7.0f);
        Mat4::createPerspective(fieldOfView, 1.5f, 1, 10, &m);
        EXPECT_EQ(m, filledWith(7.0f)) << fieldOfView;
    }

    // 90 degrees: f = 1/tan(45°) = 1; aspect 2, near 1, far 3.
    Mat4 m = filledWith(7.0f);
    Mat4::createPerspective(90, 2, 1, 3, &m);
    Mat4 expected = filledWith(0.0f);
    // f / aspect = 1 / 2.
    expected.m[0] = 0.5f;
    expected.m[5] = 1.0f;
    // -(far + near) / (far - near) = -4 / 2.
    expected.m[10] = -2.0f;
    // Puts -z into the fourth component, which the perspective division then uses.
    expected.m[11] = -1.0f;
    // -2 * far * near / (far - near) = -6 / 2.
    expected.m[14] = -3.0f;
    expectMatrixNear(m, expected, 1e-6f);
}

TEST(Mat4, LookAtAlongNegativeZIsIdentityMovedBack)
{
    Mat4 m = filledWith(7.0f);
    // The eye sits at z = 1 and looks down the negative z axis, as the default camera does, so all
    // that remains is a shift by -1. The filler of 7 proves that every element is written.
    Mat4::createLookAt({0, 0, 1}, {0, 0, 0}, {0, 1, 0}, &m);
    Mat4 expected;
    expected.m[14] = -1.0f;
    EXPECT_EQ(m, expected);

    // Looking down from above: the target ends up straight ahead (negative z) at the eye's distance.
    Mat4::createLookAt(0, 10, 0, 0, 0, 0, 0, 0, -1, &m);
    // The up vector is -z for this view because the usual y axis runs parallel to the line of
    // sight and gives no sideways direction.
    Vec3 target(0, 0, 0);
    m.transformPoint(&target);
    expectVec3Near(target, {0, 0, -10});
}

TEST(Mat4, OrthographicMapsTheBoxOntoTheUnitCube)
{
    Mat4 m;
    Mat4::createOrthographicOffCenter(0, 100, 0, 50, -1, 1, &m);
    Vec3 corner;
    m.transformPoint({100, 50, 0}, &corner);
    expectVec3Near(corner, {1, 1, 0});
    // Near is -1, a distance along negative z, so the near plane lies at z = +1 and maps to -1:
    // the z axis is flipped.
    m.transformPoint({0, 0, 1}, &corner);
    expectVec3Near(corner, {-1, -1, -1});
}

TEST(Mat4, RotationsTurnAxesCounterClockwise)
{
    struct Case
    {
        Mat4 rotation;
        Vec3 from;
        Vec3 to;
    };
    Mat4 aboutX;
    Mat4::createRotationX(kQuarterTurn, &aboutX);
    Mat4 aboutY;
    Mat4::createRotationY(kQuarterTurn, &aboutY);
    Mat4 aboutZ;
    const float s = std::sqrt(0.5f);
    // A quaternion holds the sine and cosine of half the angle. For 90 degrees both are the square
    // root of 0.5.
    Mat4::createRotation(Quaternion(0, 0, s, s), &aboutZ);
    // A quarter turn carries y to z about x, z to x about y and x to y about z.
    const Case cases[] = {
        {aboutX, {0, 1, 0}, {0, 0, 1}},
        {aboutY, {0, 0, 1}, {1, 0, 0}},
        {aboutZ, {1, 0, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases)
    {
        Vec3 v;
        c.rotation.transformPoint(c.from, &v);
        expectVec3Near(v, c.to);
    }

    Mat4 rotated = kGeneral;
    rotated.rotate(Quaternion(0, 0, s, s));
    // rotate() multiplies from the right, so the turn acts before what the matrix already did.
    expectMatrixNear(rotated, kGeneral * aboutZ, 1e-5f);
}

TEST(Mat4, TransformVectorUsesTheFourthComponent)
{
    Mat4 m;
    Mat4::createTranslation(1, 2, 3, &m);
    Vec3 direction;
    // A fourth component of 0 marks a direction, which the translation does not move.
    m.transformVector(1, 1, 1, 0, &direction);
    EXPECT_EQ(direction, Vec3(1, 1, 1));

    Vec4 v(1, 1, 1, 2);
    m.transformVector(&v);
    // The translation is weighted by the fourth component: 1 + 1*2, 1 + 2*2, 1 + 3*2. The
    // component itself passes through and nothing is divided by it.
    EXPECT_EQ(v, Vec4(3, 5, 7, 2));

    Vec4 out;
    // This vector picks out the fourth column.
    kGeneral.transformVector(Vec4(0, 0, 0, 1), &out);
    EXPECT_EQ(out, Vec4(kGeneral.m[12], kGeneral.m[13], kGeneral.m[14], kGeneral.m[15]));
}

TEST(Mat4, DecomposeRecoversScaleRotationAndTranslation)
{
    const float s = std::sqrt(0.5f);
    const Quaternion quarterAboutY(0, s, 0, s);
    // This is (1, 2, 3, 4) divided by its length, the square root of 30.
    const Quaternion tilted(0.1825742f, 0.3651484f, 0.5477226f, 0.7302967f); // unit, w > 0

    for (const Quaternion& q : {Quaternion(), quarterAboutY, tilted})
    {
        // The mirrored case pins down where the sign goes: the rotated axes alone do not tell
        // which axis was flipped, and the expected answer is z.
        for (const Vec3& scale : {Vec3(1, 1, 1), Vec3(2, 3, 0.5f), Vec3(1, 1, -2)})
        {
            Mat4 m;
            Mat4::createTranslation(4, -5, 6, &m);
            m.rotate(q);
            // The matrix is translation times rotation times scale, the order that decompose takes
            // apart. Scaling last in code means scaling first in effect, along the unrotated axes.
            m.scale(scale);

            Vec3 outScale;
            Quaternion outRotation;
            Vec3 outTranslation;
            ASSERT_TRUE(m.decompose(&outScale, &outRotation, &outTranslation));
            expectVec3Near(outTranslation, {4, -5, 6});
            expectVec3Near(outScale, scale);
            // q and -q are the same rotation.
            const float sign =
                outRotation.w * q.w + outRotation.x * q.x + outRotation.y * q.y + outRotation.z * q.z < 0
                    ? -1.0f
                    : 1.0f;
            // Flipping all four components together when the dot product is negative lets either
            // form of the rotation pass.
            EXPECT_NEAR(outRotation.x * sign, q.x, 1e-5f);
            EXPECT_NEAR(outRotation.y * sign, q.y, 1e-5f);
            EXPECT_NEAR(outRotation.z * sign, q.z, 1e-5f);
            EXPECT_NEAR(outRotation.w * sign, q.w, 1e-5f);
        }
    }
}

TEST(Mat4, DecomposeOfFlattenedMatrixFindsNoRotation)
{
    Mat4 m;
    Mat4::createTranslation(1, 2, 3, &m);
    // The y axis collapses to zero length, so its direction, and with it the rotation, cannot be
    // recovered.
    m.scale({2, 0, 1});
    Vec3 scale;
    Vec3 translation;
    Quaternion rotation(9, 9, 9, 9);
    EXPECT_FALSE(m.decompose(&scale, &rotation, &translation));
    // The rotation keeps its old value on failure, yet scale and translation are still filled in,
    // so the return value says whether the rotation may be used.
    EXPECT_EQ(rotation, Quaternion(9, 9, 9, 9));
    EXPECT_EQ(translation, Vec3(1, 2, 3));
    expectVec3Near(scale, {2, 0, 1});
}

} // namespace
