#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tesmo::network
{

// Joins the pieces the WebSocket library hands over (a frame may come in several pieces, a
// message in several frames) into whole messages, each with the type of its first frame; refuses
// a message longer than the cap and a text message that is not UTF-8, as soon as it shows.
class WebSocketMessageJoiner
{
public:
    enum class Result
    {
        Incomplete,
        Complete,
        TooLarge,
        NotUtf8,
    };

    explicit WebSocketMessageJoiner(size_t maxMessageBytes) : _maxMessageBytes(maxMessageBytes) {}

    // One piece: `binary` is the frame's type (read only at a message's first piece), `lastPiece`
    // true when this piece ends the message (final fragment, no payload left), `stillToCome` the
    // payload its frame declares beyond it. Complete leaves the message in takeMessage; TooLarge
    // and NotUtf8 drop what was joined.
    Result addPiece(const char* bytes, size_t length, bool binary, bool lastPiece, size_t stillToCome = 0);

    // The finished message; the joiner is then ready for the next.
    std::string takeMessage();
    bool isBinary() const { return _binary; }

    // Whole characters of well-formed UTF-8 only (no overlong form, surrogate or value past U+10FFFF).
    static bool isUtf8(std::string_view text);

private:
    Result dropMessage(Result why);
    // False when the text joined so far holds a malformed character; a letter the piece's end
    // splits waits for the next piece.
    bool checkText(bool lastPiece);

    size_t _maxMessageBytes;
    std::string _joined;
    // Text joined so far that is known to be whole valid characters.
    size_t _checkedBytes = 0;
    bool _binary = false;
    bool _inMessage = false;
};

} // namespace tesmo::network
