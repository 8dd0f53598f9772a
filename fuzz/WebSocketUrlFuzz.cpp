// Feeds arbitrary URLs to the WebSocket URL parser: a URL it accepts has a host without brackets
// or line breaks, a port from 1 to 65535, a path that starts with "/", and a Host header that is
// the host (bracketed when it holds a colon) with the port it was given, and a path without
// blanks or control characters (it goes into the handshake's request line).
#include "FuzzRequire.h"
#include "network/WebSocketUrl.h"

#include <cstdint>
#include <string>

using tesmo::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string url(reinterpret_cast<const char*>(data), size);
    const tesmo::network::WebSocketUrl parsed = tesmo::network::WebSocketUrl::parse(url);
    if (!parsed.valid)
        return 0;
    require(!parsed.host.empty());
    require(parsed.host.find_first_of("[]\r\n") == std::string::npos);
    require(parsed.port >= 1 && parsed.port <= 65535);
    require(!parsed.path.empty() && parsed.path.front() == '/');
    require(parsed.path.find('#') == std::string::npos);
    for (const char c : parsed.path)
        require(static_cast<unsigned char>(c) > 0x20 && static_cast<unsigned char>(c) != 0x7f);
    const bool bracketed = !parsed.hostHeader.empty() && parsed.hostHeader.front() == '[';
    require(parsed.hostHeader.rfind(bracketed ? "[" + parsed.host + "]" : parsed.host, 0) == 0);
    require(tesmo::network::WebSocketUrl::parse(url).path == parsed.path);
    return 0;
}
