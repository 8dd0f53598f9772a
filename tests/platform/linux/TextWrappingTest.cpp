/*
 * Tests how text is broken into lines for a maximum width, and how much measuring that costs. The
 * wrapper gets its widths from a callback, so the tests pass simple arithmetic in place of a font:
 * ten pixels a character makes every expected break easy to work out by hand. The cost tests pass
 * callbacks that also count their calls or the bytes they are given, which catches repeated
 * measuring without timing anything.
 */
#include "platform/linux/TextWrapping.h"
#include "core/Utf8Decoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using tesmo::platform::wrapText;
using Lines = std::vector<std::string>;

// Every character is 10 pixels wide.
float tenPerCharacter(std::string_view text)
{
    float width = 0.0f;
    // The loop has no step of its own: decodeUtf8At moves the offset past the character it
    // decodes. A character of several bytes thus counts as one width.
    for (std::size_t offset = 0; offset < text.size();)
    {
        tesmo::decodeUtf8At(text, offset);
        width += 10.0f;
    }
    return width;
}

struct Case
{
    const char* text;
    float maxWidth;
    Lines lines;
};

TEST(TextWrapping, BreaksAtNewlinesAndWordBoundaries)
{
    // A width of 0 turns wrapping off, so only newlines break. Otherwise the spaces at a break
    // vanish: "hi you all" within 70 takes "hi you" at 60, since " all" would make it 100. A word
    // wider than the line is cut, and a line takes at least one character even if that is too
    // wide, as "abc" within 5 shows.
    const Case cases[] = {
        {"", 0, {""}},
        {"a\nb", 0, {"a", "b"}},
        {"a\r\nb\rc", 0, {"a", "b", "c"}},
        {"a\n", 0, {"a", ""}},
        {"hello world  ", 0, {"hello world  "}},
        {"a \nb", 0, {"a ", "b"}},
        {"  ", 0, {"  "}},
        {"hello world", 50, {"hello", "world"}},
        {"hello world", 110, {"hello world"}},
        {"hi you all", 70, {"hi you", "all"}},
        {"a  b", 10, {"a", "b"}},
        {"  ab cd", 50, {"  ab", "cd"}},
        {"aaaaaaaaaaaa", 50, {"aaaaa", "aaaaa", "aa"}},
        {"ab cdefghij", 40, {"ab", "cdef", "ghij"}},
        {"abc", 5, {"a", "b", "c"}},
        {"one\n\ntwo three", 50, {"one", "", "two", "three"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wrapText(c.text, c.maxWidth, tenPerCharacter), c.lines)
            << c.text << " within " << c.maxWidth;
}

TEST(TextWrapping, SpacesEndingAParagraphStayAsFarAsTheyFit)
{
    // Spaces before a newline or the end of the text are cut rather than wrapped. "ab" with three
    // spaces within 40 keeps two of them, while "world" within 50 fills its line and keeps none.
    const Case cases[] = {
        {"ab  ", 40, {"ab  "}},
        {"ab   ", 40, {"ab  "}},
        {"a b ", 20, {"a", "b "}},
        {"hello world  ", 50, {"hello", "world"}},
        {"ab \ncd ", 30, {"ab ", "cd "}},
        {"   ", 20, {"  "}},
        {"ab\xE3\x80\x80", 30, {"ab\xE3\x80\x80"}}, // ideographic space
    };
    for (const Case& c : cases)
        EXPECT_EQ(wrapText(c.text, c.maxWidth, tenPerCharacter), c.lines)
            << c.text << " within " << c.maxWidth;
}

TEST(TextWrapping, ManyNarrowTrailingSpacesCostAFewMeasures)
{
    // Letters 10 wide, spaces a thousandth: 20,000 of them overflow a width of 15 after 5,000.
    int measures = 0;
    const auto measure = [&measures](std::string_view text)
    {
        ++measures;
        float width = 0.0f;
        for (char c : text)
            width += c == ' ' ? 0.001f : 10.0f;
        return width;
    };
    const Lines lines = wrapText("a" + std::string(20000, ' '), 15, measure);
    ASSERT_EQ(lines.size(), 1u);
    // The letter leaves 5 of the 15 pixels, enough for 5,000 spaces, so the line has 5,001 bytes.
    // The tolerance covers the rounding error of thousands of float additions.
    EXPECT_NEAR(static_cast<double>(lines[0].size()), 5001.0, 20.0);
    // Measuring once for each added space would take about 5,000 calls; the limit demands a search
    // that skips ahead, such as halving.
    EXPECT_LT(measures, 40);
}

TEST(TextWrapping, LongLinesAndLongWordsCostMeasuresOfAboutTheirOwnLength)
{
    struct Case
    {
        const char* name;
        std::string text;
        float maxWidth;
        std::size_t lines;
    };
    std::string words;
    for (int i = 0; i < 5000; ++i)
        words += "ab ";
    // On lines of 1,000 characters 333 words fit, since 334 would need 334 * 3 - 1 = 1,001; 5,000
    // words therefore take 16 lines. The long words simply divide: 40,000 / 5,000 = 8 and 40,000 /
    // 10 = 4,000.
    const Case cases[] = {
        {"many words on one wide line", words, 1.0e6f, 1},
        {"many words on lines of 1,000", words, 10000.0f, 16},
        {"a word of 40,000 letters on lines of 5,000", std::string(40000, 'a'), 50000.0f, 8},
        {"a word of 40,000 letters on lines of 10", std::string(40000, 'a'), 100.0f, 4000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::size_t measured = 0;
        const auto measure = [&measured](std::string_view text)
        {
            measured += text.size();
            return tenPerCharacter(text);
        };
        EXPECT_EQ(wrapText(c.text, c.maxWidth, measure).size(), c.lines);
        // A line of L bytes is measured a few times over at most 2 L: the text's size times a
        // small factor, not its square.
        EXPECT_LT(measured, 60 * c.text.size());
    }
}

TEST(TextWrapping, CjkBreaksBetweenCharactersButKeepsPunctuationAttached)
{
    // A full-width comma may not begin a line, so the character before it moves down with it,
    // although two characters would have fitted above. An opening bracket likewise stays with what
    // follows and a closing one with what precedes.
    const Case cases[] = {
        {"中文字符测试", 30, {"中文字", "符测试"}}, {"中文，字符", 20, {"中", "文，", "字符"}},
        {"说「好」", 30, {"说", "「好」"}},         {"ab中", 20, {"ab", "中"}},
        {"中\xE3\x80\x80文", 10, {"中", "文"}}, // ideographic space
    };
    for (const Case& c : cases)
        EXPECT_EQ(wrapText(c.text, c.maxWidth, tenPerCharacter), c.lines)
            << c.text << " within " << c.maxWidth;
}

TEST(TextWrapping, MalformedTextStillWrapsWithoutLosingBytes)
{
    // Each malformed byte counts as one character of width 10, so two of them fill the first line
    // of 20. The third is the start of an unfinished sequence and must not swallow the space after
    // it.
    Lines lines = wrapText("\xFF\xFE\xE4 x", 20, tenPerCharacter);
    EXPECT_EQ(lines, (Lines{"\xFF\xFE", "\xE4", "x"}));
}

} // namespace
