#include "core/Log.h"
#include "core/LogText.h"

#include <gtest/gtest.h>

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
