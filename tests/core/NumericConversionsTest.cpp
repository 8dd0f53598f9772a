/*
 * Checks how the numeric conversions behave at the edges of their target types. Each test walks a
 * local table of inputs and expected results and streams the input into the failure message; some
 * add separate checks that do not fit the table. Integer results saturate and turn NaN into zero,
 * while narrowing to float goes to infinity and keeps NaN.
 */
#include "core/NumericConversions.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>

namespace
{

constexpr double kInfinity = std::numeric_limits<double>::infinity();

TEST(NumericConversions, TruncatesWithSaturation)
{
    // The pairs around each limit matter: 2147483647.9 still truncates into range, while
    // 2147483648.0 is the first value that must be clamped. C++ leaves an out-of-range
    // double-to-int cast undefined, so the range has to be checked before casting.
    const struct
    {
        double value;
        int32_t expected;
    } cases[] = {
        {1.9, 1},
        {-1.9, -1},
        {0.0, 0},
        {std::nan(""), 0},
        {kInfinity, INT_MAX},
        {-kInfinity, INT_MIN},
        {2147483647.9, INT_MAX},
        {2147483648.0, INT_MAX},
        {1e10, INT_MAX},
        {-2147483648.9, INT_MIN},
        {-2147483649.0, INT_MIN},
        {-1e10, INT_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tesmo::truncateToInt(c.value), c.expected) << c.value;
    // The byte is the low eight bits of the saturated int, not a value clamped to 0..255: 300 -
    // 256 = 44, -1 gives 255, and 1e10 first becomes INT_MAX, whose low byte is 255.
    EXPECT_EQ(tesmo::truncateToByte(300.7), 44);
    EXPECT_EQ(tesmo::truncateToByte(-1.5), 255);
    EXPECT_EQ(tesmo::truncateToByte(1e10), 255);
}

TEST(NumericConversions, TruncatesToUnsignedWithNaNAndNegativesAsZero)
{
    const struct
    {
        double value;
        uint32_t expected;
    } cases[] = {
        {100.7, 100u},
        {0.9, 0u},
        {-0.5, 0u},
        {-1e10, 0u},
        {std::nan(""), 0u},
        {-kInfinity, 0u},
        {4294967295.9, UINT32_MAX},
        {4294967296.0, UINT32_MAX},
        {kInfinity, UINT32_MAX},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tesmo::truncateToUnsigned(c.value), c.expected) << c.value;
}

TEST(NumericConversions, ParsesIntegersLikeAtoiButSaturates)
{
    // 99999999999 exceeds 32 bits but fits in 64; the 27-digit text exceeds both, so a wider
    // accumulator alone would not be enough.
    const struct
    {
        const char* text;
        int32_t expected;
    } cases[] = {
        {"12abc", 12},
        {"  -7", -7},
        {"+5", 5},
        {"abc", 0},
        {"", 0},
        {nullptr, 0},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
        {"999999999999999999999999999", INT_MAX},
        {"1.9", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tesmo::parseInt(c.text), c.expected) << (c.text ? c.text : "(null)");
    EXPECT_EQ(tesmo::parseDouble("2.5x"), 2.5);
    EXPECT_EQ(tesmo::parseDouble(nullptr), 0.0);
}

TEST(NumericConversions, NarrowsToFloatWithoutOverflow)
{
    // The midpoint between FLT_MAX and 2^128 is 0x1.ffffffp127. Anything below it rounds down to
    // FLT_MAX; the midpoint itself already counts as infinity.
    const struct
    {
        double value;
        float expected;
    } cases[] = {
        {0.1, 0.1f},
        {FLT_MAX, FLT_MAX},
        {-static_cast<double>(FLT_MAX), -FLT_MAX},
        {0x1.fffffefp127, FLT_MAX}, // rounds down to the largest float
        {0x1.ffffffp127, std::numeric_limits<float>::infinity()},
        {1e300, std::numeric_limits<float>::infinity()},
        {-1e300, -std::numeric_limits<float>::infinity()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tesmo::narrowToFloat(c.value), c.expected) << c.value;
    // NaN compares unequal even to itself, so it cannot be a row of the table.
    EXPECT_TRUE(std::isnan(tesmo::narrowToFloat(std::nan(""))));
}

} // namespace
