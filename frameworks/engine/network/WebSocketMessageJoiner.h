#pragma once

#include <cstddef>
#include <string>

namespace tesmo::network
{

// Joins the pieces the WebSocket library hands over (a frame may come in several pieces, a
// message in several frames) into whole messages, each with the type of its first frame, and
// refuses a message longer than the cap.
class WebSocketMessageJoiner
{
public:
    enum class Result
    {
        Incomplete,
        Complete,
        TooLarge,
    };

    explicit WebSocketMessageJoiner(size_t maxMessageBytes) : _maxMessageBytes(maxMessageBytes) {}

    // One piece: `binary` is the frame's type (read only at a message's first piece), `lastPiece`
    // true when this piece ends the message (final fragment, no payload left). Complete leaves the
    // message in takeMessage; TooLarge drops what was joined.
    Result addPiece(const char* bytes, size_t length, bool binary, bool lastPiece);

    // The finished message; the joiner is then ready for the next.
    std::string takeMessage();
    bool isBinary() const { return _binary; }

private:
    size_t _maxMessageBytes;
    std::string _joined;
    bool _binary = false;
    bool _inMessage = false;
};

} // namespace tesmo::network
