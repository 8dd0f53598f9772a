/*
 * Splits a WebSocket URL into the parts a connection needs, working on the text alone.
 * WebSocketUrl::parse takes the scheme off the front, cuts the rest into authority and path at the
 * first "/", "?" or "#", then reads host and port from the authority. A failed check returns
 * through refused, which keeps the parts read so far and adds the reason. valid turns true only
 * just before the last return, so callers must test it before using the other fields.
 */
#include "network/WebSocketUrl.h"

#include <algorithm>
#include <cctype>
#include <strings.h>

namespace tesmo::network
{

namespace
{

bool startsWithNoCase(const std::string& text, const char* prefix, size_t length)
{
    return text.size() >= length && ::strncasecmp(text.c_str(), prefix, length) == 0;
}

// A port of 1 to 65535 in decimal digits only.
bool readPort(const std::string& text, unsigned& port)
{
    // Five digits keep value at 99999 or less, so the sum below cannot overflow. Leading zeros
    // count as digits: "00080" reads as 80, "000080" is refused.
    if (text.empty() || text.size() > 5)
        return false;
    unsigned value = 0;
    for (const char c : text)
    {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value == 0 || value > 65535)
        return false;
    // Written only on success, so a refused text leaves the caller's default port in place.
    port = value;
    return true;
}

WebSocketUrl refused(WebSocketUrl parsed, const char* why)
{
    parsed.refusal = why;
    return parsed;
}

// "name://" at the start, a scheme as URLs spell one: a letter, then letters, digits, "+", "-" or ".".
bool startsWithScheme(const std::string& text)
{
    const size_t end = text.find("://");
    if (end == std::string::npos || end == 0 || !std::isalpha(static_cast<unsigned char>(text[0])))
        return false;
    return std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(end),
                       [](char c) {
                           return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' ||
                                  c == '.';
                       });
}

bool isRequestLineBreaker(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    // Compared as unsigned: where char is signed, bytes from 0x80 up, as in UTF-8 text, would be
    // negative and pass for control characters.
    return byte <= 0x20 || byte == 0x7f;
}

} // namespace

WebSocketUrl WebSocketUrl::parse(const std::string& url)
{
    WebSocketUrl parsed;
    std::string rest = url;
    if (startsWithNoCase(rest, "ws://", 5))
        rest.erase(0, 5);
    else if (startsWithNoCase(rest, "wss://", 6))
    {
        rest.erase(0, 6);
        parsed.secure = true;
    }
    else if (startsWithScheme(rest))
        return refused(parsed, "its scheme must be ws or wss");
    // The default has to be in place before the authority is read, since readPort replaces it only
    // when the URL gives a port.
    parsed.port = parsed.secure ? 443 : 80;

    const size_t authorityEnd = rest.find_first_of("/?#");
    const std::string authority = rest.substr(0, authorityEnd);
    // The user's part is never logged, so the reason says only that there is one.
    if (authority.find('@') != std::string::npos)
        return refused(parsed,
                       "it names a user or a password before the host, which a WebSocket address may not");
    if (authorityEnd != std::string::npos)
    {
        parsed.path = rest[authorityEnd] == '/' ? std::string() : std::string("/");
        parsed.path.append(rest, authorityEnd, std::string::npos);
        // A fragment is never sent.
        const size_t fragment = parsed.path.find('#');
        if (fragment != std::string::npos)
            parsed.path.erase(fragment);
    }

    std::string portText;
    bool hasPort = false;
    // Brackets are handled apart because an IPv6 literal has colons of its own. "[::1]:9001" gives
    // host "::1", port text "9001" and, at the end, hostHeader "[::1]:9001".
    if (!authority.empty() && authority.front() == '[')
    {
        const size_t close = authority.find(']');
        if (close == std::string::npos || close == 1)
            return refused(parsed, "its host has an unclosed or empty bracket");
        parsed.host = authority.substr(1, close - 1);
        const std::string after = authority.substr(close + 1);
        if (!after.empty())
        {
            if (after.front() != ':')
                return refused(parsed, "something other than a port follows its bracketed host");
            hasPort = true;
            portText = after.substr(1);
        }
        parsed.hostHeader = authority.substr(0, close + 1);
    }
    else
    {
        // The first colon ends the host, so a bare "::1" has an empty host and is refused, and
        // "a:b:c" fails on the port text "b:c".
        const size_t colon = authority.find(':');
        parsed.host = authority.substr(0, colon);
        if (colon != std::string::npos)
        {
            hasPort = true;
            portText = authority.substr(colon + 1);
        }
        parsed.hostHeader = parsed.host;
    }
    if (parsed.host.empty())
        return refused(parsed, "it has no host");
    if (parsed.host.find_first_of("[]@ \t\r\n") != std::string::npos)
        return refused(parsed, "its host holds a bracket, a blank or a line break");
    // The path goes into the handshake's request line as it stands: a blank or a control
    // character there would end the line early or start a header of the URL's making.
    if (std::any_of(parsed.path.begin(), parsed.path.end(), isRequestLineBreaker))
        return refused(parsed, "its path holds a blank or a control character");
    // hasPort tells "host:" from "host": the first has an empty port text, which readPort refuses.
    if (hasPort)
    {
        if (!readPort(portText, parsed.port))
            return refused(parsed, "its port is not a number from 1 to 65535");
        parsed.hostHeader += ":" + portText;
    }
    parsed.valid = true;
    return parsed;
}

} // namespace tesmo::network
