/*
 * Table-driven checks of how WebSocketUrl::parse splits an address into its parts, and of which
 * addresses it refuses. The first table compares the parsed fields of accepted addresses, and the
 * second compares the refusal text. Every row is parsed on its own, and the address is streamed
 * into each expectation so that a failure names its row.
 */
#include "network/WebSocketUrl.h"

#include <gtest/gtest.h>

namespace
{

using tesmo::network::WebSocketUrl;

TEST(WebSocketUrl, ReadsThePortFromTheAuthorityOnly)
{
    const struct
    {
        const char* url;
        bool valid;
        bool secure;
        const char* host;
        // Keeps the brackets of an IPv6 address and a port that was written out, while host drops
        // both: [::1]:9000 against ::1. With no port in the address, none is added here, even
        // though port then holds 80 or 443.
        const char* hostHeader;
        unsigned port;
        const char* path;
    } cases[] = {
        {"ws://h:9000/chat", true, false, "h", "h:9000", 9000, "/chat"},
        {"ws://h", true, false, "h", "h", 80, "/"},
        {"h:81/x", true, false, "h", "h:81", 81, "/x"},
        {"ws://h/p?t=12:30", true, false, "h", "h", 80, "/p?t=12:30"},
        {"ws://h?q=1:2", true, false, "h", "h", 80, "/?q=1:2"},
        {"ws://h/p#frag", true, false, "h", "h", 80, "/p"},
        {"wss://h", true, true, "h", "h", 443, "/"},
        {"WSS://h:8443/a", true, true, "h", "h:8443", 8443, "/a"},
        {"ws://[::1]:9000/", true, false, "::1", "[::1]:9000", 9000, "/"},
        {"ws://[::1]/", true, false, "::1", "[::1]", 80, "/"},
        {"ws://h:65535", true, false, "h", "h:65535", 65535, "/"},
        {"ws://h:abc/", false, false, "", "", 0, ""},
        {"ws://h:0/", false, false, "", "", 0, ""},
        {"ws://h:70000/", false, false, "", "", 0, ""},
        {"ws://h:-1/", false, false, "", "", 0, ""},
        {"ws://h:/", false, false, "", "", 0, ""},
        {"ws://:80/", false, false, "", "", 0, ""},
        {"ws://", false, false, "", "", 0, ""},
        {"ws://[::1/", false, false, "", "", 0, ""},
        {"ws://[::1]x/", false, false, "", "", 0, ""},
        {"ws://a:1:2/", false, false, "", "", 0, ""},
        // The path goes into the request line: no line breaks, blanks or other controls.
        {"ws://h/echo\r\nX-Injected: 1", false, false, "", "", 0, ""},
        {"ws://h/echo\nX: 1", false, false, "", "", 0, ""},
        {"ws://h/a b", false, false, "", "", 0, ""},
        {"ws://h/p?q=\r\n", false, false, "", "", 0, ""},
        {"ws://h?\tq", false, false, "", "", 0, ""},
        {"ws://h/\x7f", false, false, "", "", 0, ""},
        {"ws://h/%0D%0A", true, false, "h", "h", 80, "/%0D%0A"},
    };
    for (const auto& entry : cases)
    {
        const WebSocketUrl parsed = WebSocketUrl::parse(entry.url);
        EXPECT_EQ(parsed.valid, entry.valid) << entry.url;
        // The fields of a refused address are not compared, so the empty strings and zeros in
        // those rows are only fillers. Checking parsed.valid as well avoids a string of follow-on
        // failures after a wrong refusal.
        if (!entry.valid || !parsed.valid)
            continue;
        EXPECT_EQ(parsed.secure, entry.secure) << entry.url;
        EXPECT_EQ(parsed.host, entry.host) << entry.url;
        EXPECT_EQ(parsed.hostHeader, entry.hostHeader) << entry.url;
        EXPECT_EQ(parsed.port, entry.port) << entry.url;
        EXPECT_EQ(parsed.path, entry.path) << entry.url;
    }
}

// Another scheme is refused saying which schemes a WebSocket takes; an address without one is a
// ws address, and a host named like a scheme is still a host.
TEST(WebSocketUrl, AnotherSchemeIsRefusedNamingWs)
{
    const struct
    {
        const char* url;
        // Empty for an address that must be accepted; the loop derives the expected valid flag
        // from this.
        const char* refusal;
    } cases[] = {
        {"http://h/chat", "its scheme must be ws or wss"},
        {"https://h:443/", "its scheme must be ws or wss"},
        {"HTTP://h", "its scheme must be ws or wss"},
        {"ftp://h:21/", "its scheme must be ws or wss"},
        {"ws+unix://h", "its scheme must be ws or wss"},
        {"x-1.a://h", "its scheme must be ws or wss"},
        {"ws://h", ""},
        {"wss://h", ""},
        {"h:80/x://y", ""},
        {"http:8080/", ""},
        {"h/a://b", ""},
        {"1ws://h", "its port is not a number from 1 to 65535"},
    };
    for (const auto& entry : cases)
    {
        const WebSocketUrl parsed = WebSocketUrl::parse(entry.url);
        EXPECT_EQ(parsed.refusal, entry.refusal) << entry.url;
        EXPECT_EQ(parsed.valid, std::string(entry.refusal).empty()) << entry.url;
    }
}

} // namespace
