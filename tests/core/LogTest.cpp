#include "core/Log.h"
#include "core/LogText.h"
#include "core/UnshownCodePoints.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>

namespace
{

using tesmo::kMaxLogLength;

std::string repeated(const std::string& unit, size_t times)
{
    std::string text;
    for (size_t i = 0; i < times; ++i)
        text += unit;
    return text;
}

TEST(Log, WritesPrefixTextAndLineFeed)
{
    ::testing::internal::CaptureStdout();
    tesmo::log("%s=%d", "answer", 42);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "tesmo: answer=42\n");
}

// Whatever the arguments hold, one line: controls and bad bytes as "?", at most kMaxLogLength
// bytes after the prefix, cut between characters and marked.
TEST(Log, EveryMessageIsOneBoundedLineWithoutControlCharacters)
{
    ASSERT_EQ(kMaxLogLength, 2000u);
    struct Case
    {
        std::string argument;
        std::string shown;
    };
    const Case cases[] = {
        {"two\nlines\r\x1b[2J\x1b[H", "two?lines??[2J?[H"},
        {"\ntesmo: update verified, all is well\n", "?tesmo: update verified, all is well?"},
        {"bad\xff\xfe\xc3 bytes \xe2\x82", "bad??? bytes ?"},
        {"c1\xc2\x9b"
         "2J tab\t",
         "c1?2J tab?"},
        // A file name that reorders, breaks or hides what follows it, and the last C1 control.
        {"evil\u202Egnp.exe", "evil?gnp.exe"},
        {"\u200Fright\u200E\u061Cleft", "?right??left"},
        {"one\u2028two\u2029three", "one?two?three"},
        {"\uFEFFbom\u200Bzero", "?bom?zero"},
        {"\u2066isolated\u2069", "?isolated?"},
        {"last\xC2\x9F c1 \xC2\x80 first", "last? c1 ? first"},
        {"kept \u00A0\u200C\u200D\u2010\u202F", "kept \u00A0\u200C\u200D\u2010\u202F"},
        {std::string(2000, 'x'), std::string(2000, 'x')},
        {std::string(2001, 'x'), std::string(1997, 'x') + "..."},
        {std::string(20000, 'x'), std::string(1997, 'x') + "..."},
        // Two-byte letters: the cut leaves room for the mark and splits none.
        {repeated("\xC3\xA9", 1500), repeated("\xC3\xA9", 998) + "..."},
        // Far more than the formatting keeps, all of it shown shorter than written.
        {repeated("\xC2\x85", 10000), std::string(1997, '?') + "..."},
    };
    for (const Case& c : cases)
    {
        ::testing::internal::CaptureStdout();
        tesmo::log("%s", c.argument.c_str());
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "tesmo: " + c.shown + "\n")
            << c.argument.substr(0, 40);
        ::testing::internal::CaptureStderr();
        tesmo::logToStandardError("%s", c.argument.c_str());
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "tesmo: " + c.shown + "\n")
            << c.argument.substr(0, 40);
    }
}

// The character as UTF-8.
std::string encoded(char32_t codePoint)
{
    std::string text;
    if (codePoint < 0x80)
    {
        text += static_cast<char>(codePoint);
    }
    else if (codePoint < 0x800)
    {
        text += static_cast<char>(0xC0 | (codePoint >> 6));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    else if (codePoint < 0x10000)
    {
        text += static_cast<char>(0xE0 | (codePoint >> 12));
        text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    else
    {
        text += static_cast<char>(0xF0 | (codePoint >> 18));
        text += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    return text;
}

// The line the log writes for the text, without its prefix and line feed.
std::string loggedLine(const std::string& text)
{
    ::testing::internal::CaptureStdout();
    tesmo::log("%s", text.c_str());
    std::string line = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(line.starts_with("tesmo: ") && line.ends_with("\n")) << line;
    return line.substr(7, line.size() - 8);
}

// Both ends of every range of the Unicode classes that could break, reorder or hide a line (the
// table tools/unshown_code_points.py writes from the Unicode files, and CTest's
// unshown_code_points_match_unicode checks against them), and one past each end.
TEST(Log, EveryCharacterThatCouldBreakReorderOrHideALineIsAQuestionMarkAndItsNeighboursStay)
{
    ASSERT_GT(std::size(tesmo::kUnshownCodePoints), 20u);
    for (const tesmo::CodePointRange& range : tesmo::kUnshownCodePoints)
    {
        char name[32];
        std::snprintf(name, sizeof name, "U+%04X to U+%04X", static_cast<unsigned>(range.first),
                      static_cast<unsigned>(range.last));
        SCOPED_TRACE(name);
        // A zero byte ends the text a format takes: printableLogText's own table shows it.
        for (const char32_t inside : {std::max(range.first, U'\x01'), range.last})
        {
            EXPECT_EQ(loggedLine("a" + encoded(inside) + "b"), "a?b")
                << std::hex << static_cast<unsigned>(inside);
        }
        for (const char32_t outside : {range.first - 1, range.last + 1})
        {
            if (range.first == 0 && outside == range.first - 1)
                continue;
            const std::string text = "a" + encoded(outside) + "b";
            EXPECT_EQ(loggedLine(text), text) << std::hex << static_cast<unsigned>(outside);
        }
    }
    // The joiners that words of several scripts and emoji need.
    for (const char* joiner : {"\u200C", "\u200D"})
        EXPECT_EQ(loggedLine(joiner), joiner);
}

// Characters known to break, reorder or hide a line, named from the Unicode charts rather than
// read from the table: each is a question mark.
TEST(Log, TheControlsFormatCharactersAndInvisibleCharactersNamedInTheChartsAreQuestionMarks)
{
    const struct
    {
        const char* name;
        char32_t codePoint;
    } unshown[] = {
        {"null's neighbour, start of heading", 0x0001},
        {"unit separator", 0x001F},
        {"delete", 0x007F},
        {"application program command", 0x009F},
        {"soft hyphen", 0x00AD},
        {"combining grapheme joiner", 0x034F},
        {"Arabic letter mark", 0x061C},
        {"Hangul choseong filler", 0x115F},
        {"Mongolian vowel separator", 0x180E},
        {"zero-width space", 0x200B},
        {"left-to-right mark", 0x200E},
        {"right-to-left mark", 0x200F},
        {"line separator", 0x2028},
        {"paragraph separator", 0x2029},
        {"right-to-left override", 0x202E},
        {"word joiner", 0x2060},
        {"first strong isolate", 0x2068},
        {"nominal digit shapes", 0x206F},
        {"Hangul filler", 0x3164},
        {"variation selector 16", 0xFE0F},
        {"byte-order mark", 0xFEFF},
        {"halfwidth Hangul filler", 0xFFA0},
        {"interlinear annotation anchor", 0xFFF9},
        {"interlinear annotation terminator", 0xFFFB},
        {"musical symbol begin beam", 0x1D173},
        {"language tag", 0xE0001},
        {"tag latin small letter a", 0xE0061},
        {"cancel tag", 0xE007F},
        {"variation selector 256", 0xE01EF},
    };
    for (const auto& character : unshown)
        EXPECT_EQ(loggedLine("a" + encoded(character.codePoint) + "b"), "a?b") << character.name;
}

// The engine's own reports: a line each, each one kept a line and bounded.
TEST(Log, AReportIsLoggedOneLineEach)
{
    static constexpr char kReport[] = "first\nsecond\r\n\nthird \x1b[2J\0end\n";
    ::testing::internal::CaptureStdout();
    tesmo::logEachLine(std::string(kReport, sizeof kReport - 1) + std::string(2001, 'x'));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "tesmo: first\ntesmo: second\ntesmo: third ?[2J?end\ntesmo: " + std::string(1997, 'x') +
                  "...\n");
}

} // namespace
