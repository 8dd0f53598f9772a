/*
 * Checks conversions, comparisons and constants of the byte and float colour types. Going to bytes
 * scales by 255, clamps and drops the fraction; a three-byte colour counts as fully opaque.
 */
#include "core/Colors.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{

using tesmo::Color3B;
using tesmo::Color4B;
using tesmo::Color4F;

TEST(Colors, FloatToByteTruncatesAndClamps)
{
    struct Case
    {
        Color4F in;
        Color4B out;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 0.5 gives 127.5 and so 127, 0.999 gives 254.7 and so 254. Values outside 0 to 1 stop at 0 or
    // 255, and NaN, which no range comparison would catch, becomes 0.
    const Case cases[] = {
        {{0.5f, 1.0f, 0.0f, 0.999f}, {127, 255, 0, 254}},
        {{1.5f, -0.5f, 2.0f, -3.0f}, {255, 0, 255, 0}},
        {{nan, 1e30f, -1e30f, 0.2f}, {0, 255, 0, 51}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Color4B(c.in), c.out);
}

TEST(Colors, ConversionsBetweenTheTypes)
{
    const Color4F fromBytes(Color3B(255, 0, 51));
    EXPECT_FLOAT_EQ(fromBytes.r, 1.0f);
    EXPECT_FLOAT_EQ(fromBytes.g, 0.0f);
    EXPECT_FLOAT_EQ(fromBytes.b, 0.2f);
    EXPECT_FLOAT_EQ(fromBytes.a, 1.0f);

    const Color3B original(12, 200, 99);
    EXPECT_EQ(Color4B(original), Color4B(12, 200, 99, 255));
    EXPECT_EQ(Color3B(Color4B(original)), original);
    EXPECT_EQ(Color3B(Color4B(1, 2, 3, 4)), Color3B(1, 2, 3));
}

TEST(Colors, ThreeByteColourEqualsOnlyOpaqueFourByteColour)
{
    EXPECT_TRUE(Color3B::WHITE != Color4B(255, 255, 255, 254));
    EXPECT_FALSE(Color3B::WHITE != Color4B::WHITE);
    EXPECT_TRUE(Color3B::WHITE == Color4B::WHITE);
    EXPECT_TRUE(Color3B::RED != Color4B::MAGENTA);
}

TEST(Colors, ByteAndFloatConstantsDifferWhereRoundingSaysSo)
{
    // Orange and grey are not exact conversions of one another.
    EXPECT_EQ(Color4B::ORANGE, Color4B(255, 127, 0, 255));
    EXPECT_EQ(Color4F::ORANGE.g, 0.5f);
    // Truncating 0.65 * 255 = 165.75 would give 165, so this constant cannot be derived from the
    // float grey.
    EXPECT_EQ(Color3B::GRAY, Color3B(166, 166, 166));
    EXPECT_EQ(Color4F::GRAY.r, 0.65f);
    EXPECT_EQ(Color4B::BLACK.a, 255);
    EXPECT_EQ(Color4B(Color4F::WHITE), Color4B::WHITE);
}

} // namespace
