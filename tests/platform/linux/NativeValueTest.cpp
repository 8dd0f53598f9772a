/*
 * Checks how NativeValue converts between numbers, booleans and text, and how it describes itself.
 * A table gives each value with the result expected from every getter, so one row shows all the
 * readings of that value side by side. Descriptions and number types are checked separately.
 */
#include "platform/linux/NativeValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace
{

using tesmo::platform::NativeValue;
namespace NativeType = tesmo::platform::NativeType;

TEST(NativeValue, ReadsNumbersAndTextTheRuntimesWay)
{
    struct Case
    {
        NativeValue value;
        int32_t asInt;
        int64_t asLongLong;
        double asDouble;
        bool asBool;
        std::string asText;
    };
    // Fractions are cut towards zero, so -6.9 gives -6, and values too large stop at the integer
    // limits. 16777217 is 2^24 + 1, which a float cannot hold, so a detour through float would
    // show. Text is read up to the first character that is not part of the number: "12abc" gives
    // 12. "yes" is 0 as a number but still true, whereas "0" is false.
    const Case cases[] = {
        {NativeValue::doubleNumber(16777217.0), 16777217, 16777217, 16777217.0, true, "16777217"},
        {NativeValue::doubleNumber(-6.9), -6, -6, -6.9, true, "-6.9"},
        {NativeValue::doubleNumber(1e300), INT32_MAX, INT64_MAX, 1e300, true, "1e+300"},
        {NativeValue::doubleNumber(std::nan("")), 0, 0, std::nan(""), true, "nan"},
        {NativeValue::longLong(int64_t{1} << 40), INT32_MAX, int64_t{1} << 40, 1099511627776.0, true,
         "1099511627776"},
        {NativeValue::floatNumber(0.1f), 0, 0, static_cast<double>(0.1f), true, "0.1"},
        {NativeValue::boolean(true), 1, 1, 1.0, true, "1"},
        {NativeValue::string("12abc"), 12, 12, 12.0, true, "12abc"},
        {NativeValue::string("  -7"), -7, -7, -7.0, true, "  -7"},
        {NativeValue::string("yes"), 0, 0, 0.0, true, "yes"},
        {NativeValue::string("0"), 0, 0, 0.0, false, "0"},
        {NativeValue::string("99999999999"), INT32_MAX, 99999999999, 99999999999.0, true, "99999999999"},
        {NativeValue(), 0, 0, 0.0, false, ""},
        {NativeValue::dictionary({{"a", NativeValue::integer(1)}}), 0, 0, 0.0, false, ""},
    };
    for (const Case& c : cases)
    {
        const std::string label = c.value.description();
        EXPECT_EQ(c.value.intValue(), c.asInt) << label;
        EXPECT_EQ(c.value.longLongValue(), c.asLongLong) << label;
        // NaN is unequal even to itself, so it needs a check of its own.
        if (std::isnan(c.asDouble))
            EXPECT_TRUE(std::isnan(c.value.doubleValue())) << label;
        else
            EXPECT_EQ(c.value.doubleValue(), c.asDouble) << label;
        EXPECT_EQ(c.value.boolValue(), c.asBool) << label;
        EXPECT_EQ(c.value.stringValue(), c.asText) << label;
    }
}

TEST(NativeValue, DescribesItself)
{
    EXPECT_EQ(NativeValue().description(), "(null)");
    EXPECT_EQ(NativeValue::object("<window>").description(), "<window>");
    EXPECT_EQ(NativeValue::dictionary({{"a", NativeValue::string("x")}, {"b", NativeValue::integer(2)}})
                  .description(),
              "{\n    a = x;\n    b = 2;\n}");
    EXPECT_EQ(NativeValue::integer(3).getNumberType(), NativeType::Int);
    // Text has number type 0 even when it spells a number.
    EXPECT_EQ(NativeValue::string("3").getNumberType(), 0);
}

} // namespace
