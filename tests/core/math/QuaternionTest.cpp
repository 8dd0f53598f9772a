#include "core/math/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

namespace
{

using tesmo::Quaternion;

float dot(const Quaternion& a, const Quaternion& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

Quaternion aboutZ(double radians)
{
    return {0, 0, static_cast<float>(std::sin(radians / 2)), static_cast<float>(std::cos(radians / 2))};
}

TEST(Quaternion, DefaultsAndSharedValues)
{
    EXPECT_EQ(Quaternion(), Quaternion(0, 0, 0, 1));
    EXPECT_EQ(Quaternion::identity(), Quaternion(0, 0, 0, 1));
    EXPECT_TRUE(Quaternion::zero().isZero());
    EXPECT_FALSE(Quaternion::identity().isZero());
    EXPECT_EQ(&Quaternion::identity(), &Quaternion::identity());

    const float array[4] = {1, 2, 3, 4};
    EXPECT_EQ(Quaternion(array), Quaternion(1, 2, 3, 4));
}

TEST(Quaternion, SlerpReturnsItsEndsExactly)
{
    const Quaternion q1 = aboutZ(0.3);
    const Quaternion q2(0.1825742f, 0.3651484f, 0.5477226f, 0.7302967f);
    Quaternion result;
    Quaternion::slerp(q1, q2, 0.0f, &result);
    EXPECT_EQ(result, q1);
    Quaternion::slerp(q1, q2, 1.0f, &result);
    EXPECT_EQ(result, q2);
    Quaternion::slerp(q2, q2, 0.37f, &result);
    EXPECT_EQ(result, q2);

    // Not normalised on the way out at the ends either.
    const Quaternion longOne(0, 0, 0, 2);
    Quaternion::slerp(longOne, q2, 0.0f, &result);
    EXPECT_EQ(result, longOne);
}

TEST(Quaternion, SlerpHalfwayToQuarterTurnIsUnitEighthTurn)
{
    Quaternion result;
    Quaternion::slerp(Quaternion::identity(), aboutZ(M_PI / 2), 0.5f, &result);
    const Quaternion expected = aboutZ(M_PI / 4);
    EXPECT_NEAR(result.x, 0.0f, 1e-6f);
    EXPECT_NEAR(result.y, 0.0f, 1e-6f);
    EXPECT_NEAR(result.z, expected.z, 1e-5f);
    EXPECT_NEAR(result.w, expected.w, 1e-5f);
    EXPECT_NEAR(dot(result, result), 1.0f, 1e-5f);
}

TEST(Quaternion, SlerpFollowsTheTrueArcAcrossT)
{
    // Between the identity and a 120-degree turn the result turns evenly with t.
    const Quaternion end = aboutZ(2 * M_PI / 3);
    for (float t = 0.05f; t < 1.0f; t += 0.05f)
    {
        Quaternion result;
        Quaternion::slerp(Quaternion::identity(), end, t, &result);
        const Quaternion expected = aboutZ(t * 2 * M_PI / 3);
        EXPECT_NEAR(result.z, expected.z, 1e-5f) << t;
        EXPECT_NEAR(result.w, expected.w, 1e-5f) << t;
        EXPECT_NEAR(dot(result, result), 1.0f, 1e-5f) << t;
    }
}

TEST(Quaternion, SlerpTakesTheShortWay)
{
    // q and -q are the same rotation: every step must stay on it instead of passing through zero.
    const Quaternion q = aboutZ(1.0);
    const Quaternion negated(-q.x, -q.y, -q.z, -q.w);
    for (float t : {0.25f, 0.5f, 0.75f})
    {
        Quaternion result;
        Quaternion::slerp(q, negated, t, &result);
        EXPECT_NEAR(std::fabs(dot(result, q)), 1.0f, 1e-4f) << t;
    }

    // 350 degrees apart the long way is 10 degrees the short way: halfway is 5 degrees past q1.
    Quaternion result;
    Quaternion::slerp(aboutZ(0), aboutZ(350 * M_PI / 180), 0.5f, &result);
    const Quaternion expected = aboutZ(-5 * M_PI / 180);
    EXPECT_NEAR(std::fabs(dot(result, expected)), 1.0f, 1e-5f);
}

} // namespace
