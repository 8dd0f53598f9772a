/*
 * Table-driven checks of the string helpers: conversion between UTF-8, UTF-16 and UTF-32,
 * printf-style formatting, and queries on single UTF-16 units and surrogate pairs. The conversions
 * return a success flag and write through an output argument, so the tests fill that argument with
 * old text first to see what happens to it. On ill-formed input the UTF-8 readers leave it
 * untouched, while the UTF-16 reader empties it.
 */
#include "core/StringUtils.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace su = tesmo::StringUtils;

namespace
{

using namespace std::string_literals;

TEST(StringUtilsUtf8, ConvertsWellFormedTextToUtf16)
{
    // The rows sit at the edges of the encoding lengths and of the surrogate gap. For the emoji
    // U+1F600, subtracting 0x10000 leaves 0xF600; its top ten bits, 0x3D, give 0xD83D and its low
    // ten bits, 0x200, give 0xDE00. The s suffix on the NUL row keeps all five bytes, so the
    // shortening to "ab" is done by the converter.
    const struct
    {
        const char* name;
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"empty", "", u""},
        {"ascii", "Ab", u"Ab"},
        {"two bytes, lowest", "\xC2\x80", u"\u0080"},
        {"three bytes, lowest", "\xE0\xA0\x80", u"\u0800"},
        {"CJK", "\xE4\xBD\xA0", u"\u4F60"},
        {"last before surrogates", "\xED\x9F\xBF", u"\uD7FF"},
        {"U+FFFF", "\xEF\xBF\xBF", u"\xFFFF"},
        {"emoji", "\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
        {"U+10FFFF", "\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},
        {"stops at NUL", "ab\0cd"s, u"ab"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::u16string out = u"previous";
        EXPECT_TRUE(su::UTF8ToUTF16(c.utf8, out));
        EXPECT_EQ(out, c.utf16);
    }
}

TEST(StringUtilsUtf8, ConvertsWellFormedTextToUtf32)
{
    std::u32string out = U"previous";
    EXPECT_TRUE(su::UTF8ToUTF32("A\xE4\xBD\xA0\xF0\x9F\x98\x80\0z"s, out));
    EXPECT_EQ(out, U"A\u4F60\U0001F600\0z"s) << "UTF-32 keeps NULs";
    // The output still holds five code points from the call above, so empty input has to clear it.
    EXPECT_TRUE(su::UTF8ToUTF32("", out));
    EXPECT_TRUE(out.empty());
}

TEST(StringUtilsUtf8, RejectsIllFormedTextAndKeepsTheOutput)
{
    // Overlong forms spell a value in more bytes than it needs: E0 9F BF would be 0x7FF, which
    // fits in two. F4 90 80 80 would be 0x110000, one past the last code point. The row with a bad
    // byte after a NUL shows that the whole input is validated, even though UTF-16 output ends at
    // the NUL.
    const struct
    {
        const char* name;
        std::string utf8;
    } cases[] = {
        {"overlong NUL", "\xC0\x80"},
        {"overlong two-byte", "\xC1\xBF"},
        {"overlong three-byte", "\xE0\x9F\xBF"},
        {"overlong four-byte", "\xF0\x8F\xBF\xBF"},
        {"encoded high surrogate", "\xED\xA0\x80"},
        {"encoded low surrogate", "\xED\xBF\xBF"},
        {"above U+10FFFF", "\xF4\x90\x80\x80"},
        {"lead byte F5", "\xF5\x80\x80\x80"},
        {"five-byte form", "\xF8\x88\x80\x80\x80"},
        {"lone continuation", "a\x80"},
        {"lone lead", "\xE4"},
        {"cut-off sequence", "ok\xE4\xBD"},
        {"bad second byte", "\xE4\x41\xA0"},
        {"bad third byte", "\xE4\xBD\xC0"},
        {"ill-formed after a NUL", "ab\0\xFF"s},
        {"byte FF", "\xFF"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::u16string out16 = u"previous";
        EXPECT_FALSE(su::UTF8ToUTF16(c.utf8, out16));
        EXPECT_EQ(out16, u"previous");
        std::u32string out32 = U"previous";
        EXPECT_FALSE(su::UTF8ToUTF32(c.utf8, out32));
        EXPECT_EQ(out32, U"previous");
    }
}

TEST(StringUtilsUtf16, ConvertsToUtf8)
{
    // A leading 0xFEFF is dropped. A leading 0xFFFE is dropped too and makes the converter swap
    // the bytes of each later unit, so 0x4100 becomes 0x0041 and 0x3DD8 0x00DE becomes the pair
    // 0xD83D 0xDE00. Anywhere but first, the mark is ordinary text.
    const struct
    {
        const char* name;
        std::u16string utf16;
        std::string utf8;
    } cases[] = {
        {"empty", u"", ""},
        {"byte-order mark", u"\xFEFF\x0041", "A"},
        {"swapped byte-order mark", u"\xFFFE\x4100", "A"},
        {"only a byte-order mark", u"\xFEFF", ""},
        {"mark later in the text stays", u"A\xFEFF", "A\xEF\xBB\xBF"},
        {"CJK", u"\u4F60", "\xE4\xBD\xA0"},
        {"surrogate pair", u"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
        {"swapped surrogate pair", u"\xFFFE\x3DD8\x00DE", "\xF0\x9F\x98\x80"},
        {"NUL is kept", u"a\0b"s, "a\0b"s},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string out = "previous";
        EXPECT_TRUE(su::UTF16ToUTF8(c.utf16, out));
        EXPECT_EQ(out, c.utf8);
    }
}

TEST(StringUtilsUtf16, RejectsUnpairedSurrogatesAndClearsTheOutput)
{
    // Pairing is judged after byte swapping: in the last row 0x00D8 turns into 0xD800, a high half
    // with nothing after it.
    const struct
    {
        const char* name;
        std::u16string utf16;
    } cases[] = {
        {"lone high", u"\xD800"},
        {"lone low", u"\xDC00"},
        {"high then letter", u"\xD800\x0041"},
        {"high at the end", u"A\xD83D"},
        {"reversed pair", u"\xDE00\xD83D"},
        {"swapped lone high", u"\xFFFE\x00D8"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string out = "previous";
        EXPECT_FALSE(su::UTF16ToUTF8(c.utf16, out));
        EXPECT_TRUE(out.empty());
    }
}

TEST(StringUtilsUtf16, RoundTripsEveryEncodingLength)
{
    // Covers one to four bytes per character: U+0061, U+0080, U+07FF, U+0800, U+FFFD, U+10000 and
    // U+10FFFF. It must not begin with a byte-order mark, which the way back would drop.
    const std::string text = "a\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBD\xF0\x90\x80\x80\xF4\x8F\xBF\xBF";
    std::u16string utf16;
    ASSERT_TRUE(su::UTF8ToUTF16(text, utf16));
    std::string back;
    ASSERT_TRUE(su::UTF16ToUTF8(utf16, back));
    EXPECT_EQ(back, text);
}

TEST(StringUtilsFormat, FormatsLikePrintf)
{
    EXPECT_EQ(su::format("%s=%d, %.2f", "x", 42, 1.5), "x=42, 1.50");
    EXPECT_EQ(su::format("%s", ""), "");
    const std::string medium(5000, 'm');
    EXPECT_EQ(su::format("<%s>", medium.c_str()), "<" + medium + ">");
}

TEST(StringUtilsFormat, CutsAtTheLongestLength)
{
    // The table below is built around this limit, so a changed limit should stop the test here:
    // 102399 characters fit exactly and 102400 lose one.
    ASSERT_EQ(su::kMaxFormatLength, 102399u);
    const struct
    {
        size_t inputLength;
        size_t expectedLength;
    } cases[] = {{102398, 102398}, {102399, 102399}, {102400, 102399}, {300000, 102399}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.inputLength);
        std::string text(c.inputLength, 'x');
        // Marks the start of the text, so keeping the tail instead of the head would show up.
        text[0] = 'a';
        const std::string result = su::format("%s", text.c_str());
        EXPECT_EQ(result, text.substr(0, c.expectedLength));
    }
}

TEST(StringUtilsUnits, SpacesAndCJK)
{
    // The s suffix matters: looping over a bare literal would also visit its terminating NUL,
    // which isn't expected to be a space.
    for (char16_t space : u"\t\n\v\f\r \u0085\u00A0\u1680\u2000\u2005\u200A\u2028\u2029\u202F\u205F\u3000"s)
        EXPECT_TRUE(su::isUnicodeSpace(space)) << std::hex << int(space);
    for (char16_t other : {0x0008, 0x000E, 0x001F, 0x0021, 0x0041, 0x200B, 0x2027, 0x202A, 0x3001, 0xFEFF})
        EXPECT_FALSE(su::isUnicodeSpace(other)) << std::hex << int(other);

    // Both ends are inclusive. The units tested further down lie just outside these blocks,
    // including both ends of the gap 0x2FE0 to 0x2FEF.
    const struct
    {
        char16_t first;
        char16_t last;
    } cjkRanges[] = {{0x4E00, 0x9FBF}, {0x2E80, 0x2FDF}, {0x2FF0, 0x30FF}, {0x3100, 0x31BF},
                     {0xAC00, 0xD7AF}, {0xF900, 0xFAFF}, {0xFE30, 0xFE4F}, {0x31C0, 0x4DFF}};
    for (const auto& range : cjkRanges)
    {
        EXPECT_TRUE(su::isCJKUnicode(range.first)) << std::hex << int(range.first);
        EXPECT_TRUE(su::isCJKUnicode(range.last)) << std::hex << int(range.last);
    }
    for (char16_t other :
         {0x0041, 0x2E7F, 0x2FE0, 0x2FEF, 0x9FC0, 0xABFF, 0xD7B0, 0xF8FF, 0xFB00, 0xFE2F, 0xFE50})
        EXPECT_FALSE(su::isCJKUnicode(other)) << std::hex << int(other);
}

TEST(StringUtilsUnits, TrimsTrailingSpaces)
{
    using Units = std::vector<char16_t>;
    const struct
    {
        Units input;
        Units trimmed;
    } cases[] = {
        {{u'a', u'b', u' ', 0x3000}, {u'a', u'b'}},
        {{u'a', u' ', u'b'}, {u'a', u' ', u'b'}},
        {{u' ', u' ', u' '}, {}},
        {{}, {}},
        {{u'a', 0x2028, u'\t'}, {u'a'}},
    };
    for (const auto& c : cases)
    {
        Units units = c.input;
        su::trimUTF16Vector(units);
        EXPECT_EQ(units, c.trimmed);
    }
}

TEST(StringUtilsUnits, FindsTheLastDifferentUnit)
{
    // The search runs back from the end: for x, y, y and the unit y, indexes 2 and 1 match and 0
    // is the answer. With nothing different, or nothing at all, it is -1.
    const struct
    {
        std::vector<char16_t> units;
        char16_t c;
        int index;
    } cases[] = {
        {{u'x', u'y', u'y'}, u'y', 0},
        {{}, u'y', -1},
        {{u'y', u'y'}, u'y', -1},
        {{u'y', u'x'}, u'y', 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(su::getIndexOfLastNotChar16(c.units, c.c), c.index);
}

// A surrogate pair is one letter; a lone half, or a half out of order, is a letter of its own.
TEST(StringUtilsUnits, ReadsLettersPastTheBasicPlaneFromTheirPairs)
{
    // The literal is split before b because b is a hex digit and would be absorbed into the
    // escape. In units: a, D83C DF1D, DC00, D83C, b, D800 DC00, DBFF DFFF, D800. The DC00 at index
    // 3 stays alone because the low half before it already closed a pair.
    const std::u16string text = u"a\U0001F31D\xDC00\xD83C" u"b\U00010000\U0010FFFF\xD800";
    const struct
    {
        size_t index;
        char32_t letter;
        size_t units;
        bool secondUnit;
    } cases[] = {
        {0, U'a', 1, false},       {1, 0x1F31D, 2, false},  {2, 0xDF1D, 1, true},
        {3, 0xDC00, 1, false},     {4, 0xD83C, 1, false},   {5, U'b', 1, false},
        {6, 0x10000, 2, false},    {7, 0xDC00, 1, true},    {8, 0x10FFFF, 2, false},
        {9, 0xDFFF, 1, true},      {10, 0xD800, 1, false},
    };
    ASSERT_EQ(text.size(), std::size(cases));
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.index);
        // Letters are read only from their first unit; for a second unit the row's letter and
        // units values are not compared.
        if (!c.secondUnit)
        {
            EXPECT_EQ(su::codePointAt(text, c.index), c.letter);
            EXPECT_EQ(su::unitsOfLetterAt(text, c.index), c.units);
        }
        EXPECT_EQ(su::isSecondUnitOfPair(text, c.index), c.secondUnit);
    }
    EXPECT_FALSE(su::isSecondUnitOfPair(text, text.size())) << "past the end";
}

} // namespace
