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

} // namespace
