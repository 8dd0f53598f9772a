#include "core/Log.h"
#include "core/LogText.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    else
    {
        text += static_cast<char>(0xE0 | (codePoint >> 12));
        text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    return text;
}

// Both ends of every range that could break, reorder or hide a line, and one past each end.
struct UnshownRange
{
    const char* name;
    char32_t first;
    char32_t last;
};

const UnshownRange kUnshownRanges[] = {
    {"C0 controls", 0x0000, 0x001F},
    {"delete and C1 controls", 0x007F, 0x009F},
    {"Arabic letter mark", 0x061C, 0x061C},
    {"zero-width space", 0x200B, 0x200B},
    {"directional marks", 0x200E, 0x200F},
    {"separators, embeddings and overrides", 0x2028, 0x202E},
    {"word joiner, invisible operators, isolates", 0x2060, 0x206F},
    {"byte-order mark", 0xFEFF, 0xFEFF},
    {"interlinear annotation", 0xFFF9, 0xFFFB},
};

// The line the log writes for the text, without its prefix and line feed.
std::string loggedLine(const std::string& text)
{
    ::testing::internal::CaptureStdout();
    tesmo::log("%s", text.c_str());
    std::string line = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(line.starts_with("tesmo: ") && line.ends_with("\n")) << line;
    return line.substr(7, line.size() - 8);
}

TEST(Log, EveryCharacterThatCouldBreakReorderOrHideALineIsAQuestionMarkAndItsNeighboursStay)
{
    for (const UnshownRange& range : kUnshownRanges)
    {
        SCOPED_TRACE(range.name);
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
