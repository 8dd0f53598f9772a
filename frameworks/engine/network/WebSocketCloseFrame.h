#pragma once

#include <string>
#include <string_view>

namespace tesmo::network
{

// The payload of a close frame a server sent: empty, or a two-byte code a peer may send (1000 to
// 1003, 1007 to 1014, 3000 to 4999) followed by a reason in UTF-8.
class WebSocketCloseFrame
{
public:
    // "" when a server may send the payload, else what is wrong with it, for a log line.
    static std::string problemWith(std::string_view payload);

    static bool isCodeAPeerMaySend(unsigned code);
};

} // namespace tesmo::network
