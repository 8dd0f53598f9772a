/*
 * Judges the payload of a close frame received from a server in a fixed order, size first, then
 * code, then reason text, and words the first fault it meets; it keeps no state.
 */
#include "network/WebSocketCloseFrame.h"

#include "network/WebSocketMessageJoiner.h"

namespace tesmo::network
{

bool WebSocketCloseFrame::isCodeAPeerMaySend(unsigned code)
{
    // 1004 is reserved; 1005, 1006 and 1015 stand for closes without a frame and are never sent.
    return (code >= 1000 && code <= 1003) || (code >= 1007 && code <= 1014) || (code >= 3000 && code <= 4999);
}

std::string WebSocketCloseFrame::problemWith(std::string_view payload)
{
    if (payload.empty())
        return {};
    if (payload.size() == 1)
        return "the server's close frame held 1 byte, too short for a code";
    // The code is big-endian: 0x03 0xE8 gives 3 << 8 | 232 = 1000. The casts through unsigned char
    // keep a byte above 0x7f from being sign-extended.
    const unsigned code = static_cast<unsigned>(static_cast<unsigned char>(payload[0])) << 8 |
                          static_cast<unsigned char>(payload[1]);
    if (!isCodeAPeerMaySend(code))
        return "the server's close frame had the code " + std::to_string(code) + ", which no peer may send";
    // A payload of just two bytes leaves an empty reason, which passes.
    if (!WebSocketMessageJoiner::isUtf8(payload.substr(2)))
        return "the server's close frame gave a reason that is not UTF-8";
    return {};
}

} // namespace tesmo::network
