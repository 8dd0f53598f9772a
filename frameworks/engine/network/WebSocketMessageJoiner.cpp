#include "network/WebSocketMessageJoiner.h"

#include <utility>

namespace tesmo::network
{

WebSocketMessageJoiner::Result WebSocketMessageJoiner::addPiece(const char* bytes, size_t length, bool binary,
                                                                bool lastPiece)
{
    if (!_inMessage)
    {
        _inMessage = true;
        _binary = binary;
        _joined.clear();
    }
    if (length > _maxMessageBytes - _joined.size())
    {
        _joined.clear();
        _joined.shrink_to_fit();
        _inMessage = false;
        return Result::TooLarge;
    }
    if (length > 0)
        _joined.append(bytes, length);
    if (!lastPiece)
        return Result::Incomplete;
    _inMessage = false;
    return Result::Complete;
}

std::string WebSocketMessageJoiner::takeMessage()
{
    std::string message = std::move(_joined);
    _joined.clear();
    return message;
}

} // namespace tesmo::network
