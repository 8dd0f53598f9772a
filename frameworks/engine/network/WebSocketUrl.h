#pragma once

#include <string>

namespace tesmo::network
{

// Where a WebSocket connects, read from its URL: "ws://" or "wss://" (any case; none counts as
// "ws"), an authority of a host or a bracketed IPv6 literal and an optional port, then the
// path with its query. The port is read from the authority only.
struct WebSocketUrl
{
    bool valid = false;
    bool secure = false;
    // The host as the resolver takes it: an IPv6 literal without its brackets.
    std::string host;
    // The host as the Host header carries it: brackets kept, ":port" when the URL gave one.
    std::string hostHeader;
    unsigned port = 80;
    // "/" followed by what comes after the authority's "/", or "/" plus the query.
    std::string path = "/";
    // Why an invalid URL cannot be used, for a log line; "" when valid.
    std::string refusal;

    // Invalid for another scheme (such as "http://"), an empty host, a user name or password
    // before the host, a bad bracket, a port that is not a number from 1 to 65535, or a path
    // holding a blank or a control character (CR and LF included).
    static WebSocketUrl parse(const std::string& url);
};

} // namespace tesmo::network
