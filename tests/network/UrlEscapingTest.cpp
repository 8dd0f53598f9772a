#include "network/UrlEscaping.h"

#include <gtest/gtest.h>

namespace
{

using tesmo::network::escapeUrlText;

TEST(UrlEscaping, EscapesOnlyWhatAUrlMayNotHold)
{
    const std::pair<std::string, std::string> cases[] = {
        {"a b", "a%20b"},
        {"http://x/a%20b", "http://x/a%20b"},
        {"http://x/%2f%2F", "http://x/%2f%2F"},
        {"%", "%25"},
        {"100%", "100%25"},
        {"%4", "%254"},
        {"%g1", "%25g1"},
        {"\xC3\xBC", "%C3%BC"},
        {std::string("a\0b", 3), "a%00b"},
        {"\t\n\x7F", "%09%0A%7F"},
        {"\"<>\\^`{|}", "%22%3C%3E%5C%5E%60%7B%7C%7D"},
        {"-._~:/?#[]@!$&'()*+,;=", "-._~:/?#[]@!$&'()*+,;="},
        {"", ""},
    };
    for (const auto& [text, expected] : cases)
    {
        EXPECT_EQ(escapeUrlText(text), expected) << testing::PrintToString(text);
        // Escaping again changes nothing.
        EXPECT_EQ(escapeUrlText(expected), expected);
    }
}

} // namespace
