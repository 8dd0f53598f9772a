/*
 * Checks a reference-counted string: its readings as a truth value and as numbers, its creation
 * from raw bytes, comparison and cloning. The strings come from create calls that leave them in
 * the fixture's pool, so no test releases them.
 */
#include "core/__String.h"

#include "core/AutoreleasePool.h"

#include "support/TrackedRef.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{

using tesmo::__String;

class LegacyString : public ::testing::Test
{
protected:
    tesmo::AutoreleasePool pool{"legacy string"};
};

// The match is exact: capitals, extra zeros or a leading space all make the value true.
TEST_F(LegacyString, BoolValueIsFalseOnlyForEmptyZeroAndFalse)
{
    const struct
    {
        const char* text;
        bool expected;
    } cases[] = {{"", false},  {"0", false},  {"false", false}, {"False", true},
                 {"00", true}, {"0.0", true}, {"true", true},   {" 0", true}};
    for (const auto& c : cases)
        EXPECT_EQ(__String::create(c.text)->boolValue(), c.expected) << '"' << c.text << '"';
}

TEST_F(LegacyString, NumbersAreReadFromTheLeadingText)
{
    const struct
    {
        const char* text;
        int intValue;
        // The integer reading stops at the first character that is not a digit, so "1e3" gives 1
        // while the floating-point reading accepts the exponent and gives 1000.
        double doubleValue;
    } cases[] = {{"", 0, 0.0},      {"42abc", 42, 42.0}, {"  -7", -7, -7.0},
                 {"3.75", 3, 3.75}, {"abc", 0, 0.0},     {"1e3", 1, 1000.0}};
    for (const auto& c : cases)
    {
        const __String* string = __String::create(c.text);
        EXPECT_EQ(string->intValue(), c.intValue) << c.text;
        EXPECT_EQ(string->doubleValue(), c.doubleValue) << c.text;
        EXPECT_EQ(string->floatValue(), static_cast<float>(c.doubleValue)) << c.text;
    }
    // The negative value wraps modulo 2^32, so -1 becomes 4294967295.
    EXPECT_EQ(__String::create("-1")->uintValue(), 4294967295u);
}

TEST_F(LegacyString, FloatBeyondItsRangeBecomesInfinity)
{
    EXPECT_EQ(__String::create("1e300")->doubleValue(), 1e300);
    // The value fits a double but not a float, whose largest finite value is about 3.4e38; the
    // sign is kept.
    EXPECT_EQ(__String::create("1e300")->floatValue(), HUGE_VALF);
    EXPECT_EQ(__String::create("-1e300")->floatValue(), -HUGE_VALF);
    EXPECT_TRUE(std::isnan(__String::create("nan")->floatValue()));
}

TEST_F(LegacyString, DataIsCutAtTheFirstZeroByte)
{
    const unsigned char bytes[] = {'a', 0, 'b'};
    __String* string = __String::createWithData(bytes, sizeof(bytes));
    ASSERT_NE(string, nullptr);
    EXPECT_STREQ(string->getCString(), "a");
    EXPECT_EQ(string->length(), 1u);

    // There is no zero byte to stop at, so the given length alone must bound the read: 2 of the 3
    // bytes.
    const unsigned char unterminated[] = {'x', 'y', 'z'};
    EXPECT_EQ(__String::createWithData(unterminated, 2)->text, "xy");
    EXPECT_EQ(__String::createWithData(unterminated, 0)->text, "");
    // Null data gives no string, unlike a length of 0, which gives an empty one.
    EXPECT_EQ(__String::createWithData(nullptr, 3), nullptr);
}

TEST_F(LegacyString, ComparisonAndEquality)
{
    __String* apple = __String::create("apple");
    EXPECT_EQ(apple->compare("apple"), 0);
    EXPECT_LT(apple->compare("banana"), 0);
    // Null compares like empty text: less than "apple" and equal to "".
    EXPECT_GT(apple->compare(nullptr), 0);
    EXPECT_EQ(__String::create("")->compare(nullptr), 0);

    EXPECT_TRUE(apple->isEqual(__String::create("apple")));
    EXPECT_FALSE(apple->isEqual(__String::create("apples")));
    EXPECT_FALSE(apple->isEqual(nullptr));
    // An object of another class is unequal even when it carries the same label.
    EXPECT_FALSE(apple->isEqual(tesmo::test::TrackedRef::create("apple")));
    // The left text is three bytes long with a zero in the middle. A comparison that stopped at
    // the zero would call the two equal.
    EXPECT_FALSE(__String::create(std::string("a\0b", 3))->isEqual(__String::create("a")));
}

TEST_F(LegacyString, CloneIsANewAutoreleasedStringWithTheSameText)
{
    __String* original = __String::create("text");
    __String* copy = original->clone();
    EXPECT_NE(copy, original);
    EXPECT_EQ(copy->text, "text");
    EXPECT_TRUE(pool.contains(copy));
    EXPECT_EQ(copy->getReferenceCount(), 1u);
}

} // namespace
