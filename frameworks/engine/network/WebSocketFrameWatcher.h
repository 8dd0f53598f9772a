#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tesmo::network
{

// Reads the bytes a server sends on one connection as they arrive, before the WebSocket library
// parses them: the handshake's answer up to its empty line, then each frame's header, to see what
// the library hides or rewrites. A frame the server masked (only a client may) stops the watch,
// and the code of a close frame is kept as the server sent it (the library puts 1002 in place of
// some). Constant memory and linear time, whatever the bytes and however they are split.
class WebSocketFrameWatcher
{
public:
    // The bytes next in the stream; how many of them come before a frame the server may not
    // send (all of them while there is none; 0 once one was seen, or when its header began in
    // earlier bytes).
    size_t watch(const char* bytes, size_t length);

    // Why the server's frames are refused, for a log line; "" while they are not.
    const std::string& problem() const { return _problem; }
    // The code of the last close frame, as sent; none before a close frame brought two bytes.
    std::optional<unsigned> lastCloseCode() const { return _closeCode; }

    // A new answer follows (the library sent a handshake again).
    void restart() { *this = WebSocketFrameWatcher(); }

private:
    enum class Part
    {
        Head,
        FrameHeader,
        Payload,
        Refused,
    };

    // One byte of the answer's head; true at its end.
    bool headByte(char byte);
    void headerByte(unsigned char byte);
    void headerComplete();
    // Bytes the frame's header has in all (its masking key never: a masked frame is refused at
    // its second byte), once its first two are known.
    size_t headerLength() const;

    Part _part = Part::Head;
    bool _lineHasText = false;
    unsigned char _header[10] = {};
    size_t _headerBytes = 0;
    uint64_t _payloadLeft = 0;
    bool _closeFrame = false;
    // The close frame's code bytes read so far.
    unsigned _codeBytes = 0;
    unsigned _code = 0;
    std::optional<unsigned> _closeCode;
    std::string _problem;
};

} // namespace tesmo::network
