/*
 * Checks Vec3's cross and dot products, subtraction and normalising on small exact inputs,
 * including the zero vector.
 */
#include "core/math/Vec3.h"

#include <gtest/gtest.h>

namespace
{

using tesmo::Vec3;

TEST(Vec3, CrossFollowsTheRightHandRuleAndMayWriteIntoAnOperand)
{
    Vec3 result;
    Vec3::cross({1, 0, 0}, {0, 1, 0}, &result);
    EXPECT_EQ(result, Vec3(0, 0, 1));

    Vec3 a(2, 3, 4);
    const Vec3 b(5, 6, 7);
    // The output is also the first operand. Storing x = -3 before computing y would give 41
    // instead of 6.
    Vec3::cross(a, b, &a);
    EXPECT_EQ(a, Vec3(3 * 7 - 4 * 6, 4 * 5 - 2 * 7, 2 * 6 - 3 * 5));
}

TEST(Vec3, DotSubtractAndNormalize)
{
    EXPECT_FLOAT_EQ(Vec3::dot({1, 2, 3}, {4, -5, 6}), 12.0f);

    Vec3 difference;
    Vec3::subtract({1, 2, 3}, {4, 6, 8}, &difference);
    EXPECT_EQ(difference, Vec3(-3, -4, -5));

    Vec3 v(0, 3, 4);
    v.normalize();
    EXPECT_FLOAT_EQ(v.y, 0.6f);
    EXPECT_FLOAT_EQ(v.z, 0.8f);

    Vec3 zero = Vec3::ZERO;
    zero.normalize();
    EXPECT_EQ(zero, Vec3::ZERO);
}

} // namespace
