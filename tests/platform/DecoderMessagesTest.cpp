// What a picture library says of one file is kept short: the first few messages, each cut to a
// bound, and a count of the rest.

#include "platform/DecoderMessages.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using tesmo::DecoderMessages;

TEST(DecoderMessages, KeepsTheFirstFewAndCountsTheRest)
{
    struct Case
    {
        int count;
        std::string text;
    };
    // Three messages are kept, so the cases sit on both sides of that limit: the count first shows
    // at four, and 1000 leaves 997. With no message the text is empty, without even the library's
    // name.
    const Case cases[] = {
        {0, ""},
        {1, "libx: m1"},
        {3, "libx: m1; m2; m3"},
        {4, "libx: m1; m2; m3 (and 1 more)"},
        {1000, "libx: m1; m2; m3 (and 997 more)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.count);
        DecoderMessages messages("libx");
        for (int message = 1; message <= c.count; ++message)
            messages.add(("m" + std::to_string(message)).c_str());
        EXPECT_EQ(messages.empty(), c.count == 0);
        EXPECT_EQ(messages.text(), c.text);
    }
}

TEST(DecoderMessages, CutsEachMessageToItsBound)
{
    DecoderMessages messages("libx");
    messages.add(std::string(DecoderMessages::kMaxMessageLength + 50, 'a').c_str());
    // A null message is kept as an empty one, which is why the expected text ends in a bare
    // separator.
    messages.add(nullptr);
    EXPECT_EQ(messages.text(), "libx: " + std::string(DecoderMessages::kMaxMessageLength, 'a') + "; ");
}

// A va_list can only be started in a function with an ellipsis, so this wrapper plays the part of
// a library's printf-style callback.
void addFormatted(DecoderMessages& messages, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    messages.addFormatted(format, arguments);
    // Must be called in the function that called va_start, once the list has been used.
    va_end(arguments);
}

TEST(DecoderMessages, FormatsAsPrintfDoesWithinTheBound)
{
    DecoderMessages messages("libtiff");
    addFormatted(messages, "Unknown field with tag %u (0x%x) encountered", 65000u, 65000u);
    // Twice the bound goes in and exactly the bound must come out, so the limit counts characters
    // without a terminator.
    addFormatted(messages, "%s", std::string(DecoderMessages::kMaxMessageLength * 2, 'b').c_str());
    EXPECT_EQ(messages.text(), "libtiff: Unknown field with tag 65000 (0xfde8) encountered; " +
                                   std::string(DecoderMessages::kMaxMessageLength, 'b'));
}

} // namespace
