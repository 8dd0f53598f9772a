/*
 * Sends text through the clipboard and back: multi-byte UTF-8 with a line break returns byte for
 * byte, and a second setText replaces the first.
 */
#include "platform/linux/Clipboard.h"
#include "support/HeadlessGL.h"

#include <gtest/gtest.h>

namespace
{

using tesmo::platform::Clipboard;

using ClipboardTest = tesmo::test::HeadlessGL;

TEST_F(ClipboardTest, KeepsUtf8Text)
{
    const std::string text = "h\xC3\xA9llo \xE4\xB8\xAD\xE6\x96\x87\nline two";
    ASSERT_TRUE(Clipboard::setText(text));
    EXPECT_EQ(Clipboard::getText(), text);
    ASSERT_TRUE(Clipboard::setText(""));
    EXPECT_EQ(Clipboard::getText(), "");
}

} // namespace
