#include "core/LogText.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using tesmo::printableLogText;

TEST(LogText, CutsBetweenCharactersMarksTheCutAndShowsControlsAndBadBytesAsQuestionMarks)
{
    struct Case
    {
        std::string text;
        size_t maxBytes;
        std::string shown;
    };
    const Case cases[] = {
        {"plain", 256, "plain"},
        {"two\nlines\r\x1b[0m\x7f", 256, "two?lines??[0m?"},
        {"h\xC3\xA9llo", 2, "h"}, // é does not fit whole, nor does the mark
        {"h\xC3\xA9llo", 3, "..."},
        {"h\xC3\xA9llo", 5, "h..."},  // é does not fit whole before the mark
        {"h\xC3\xA9llo", 6, "h\xC3\xA9llo"},
        {"h\xC3\xA9llo!", 6, "h\xC3\xA9..."},
        {"\xE2\x82\xAC\xFF\xC3", 256, "\xE2\x82\xAC??"},
        {"\xEF\xBF\xBD", 256, "\xEF\xBF\xBD"}, // a real replacement character stays
        {"\xC2\x85", 256, "?"},                // a C1 control
        {std::string("a\0b", 3), 256, "a?b"},
        {std::string(300, 'x'), 256, std::string(253, 'x') + "..."},
        {std::string(256, 'x'), 256, std::string(256, 'x')},
        {"\n\n\n\n\n", 4, "?..."},
        {"", 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(printableLogText(c.text, c.maxBytes), c.shown) << c.text;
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

TEST(LogText, EveryCharacterThatCouldBreakReorderOrHideALineIsAQuestionMarkAndItsNeighboursStay)
{
    for (const UnshownRange& range : kUnshownRanges)
    {
        SCOPED_TRACE(range.name);
        for (const char32_t inside : {range.first, range.last})
            EXPECT_EQ(printableLogText("a" + encoded(inside) + "b", 256), "a?b")
                << std::hex << static_cast<unsigned>(inside);
        for (const char32_t outside : {range.first - 1, range.last + 1})
        {
            if (range.first == 0 && outside == range.first - 1)
                continue;
            const std::string text = "a" + encoded(outside) + "b";
            EXPECT_EQ(printableLogText(text, 256), text) << std::hex << static_cast<unsigned>(outside);
        }
    }
    // The joiners that words of several scripts and emoji need.
    for (const char* joiner : {"\u200C", "\u200D"})
        EXPECT_EQ(printableLogText(joiner, 256), joiner);
}

} // namespace
