/*
 * Runs a state machine over a server's byte stream, in which `_part` says what the next byte
 * belongs to. Bytes go to headByte until the empty line, then to headerByte until the header is
 * complete, and the payload is then skipped by its declared length up to the next header. All
 * progress lives in the fields, so a call may end in the middle of any element. Once refused, the
 * watch stays so until restart.
 */
#include "network/WebSocketFrameWatcher.h"

#include <algorithm>

namespace tesmo::network
{

size_t WebSocketFrameWatcher::watch(const char* bytes, size_t length)
{
    size_t offset = 0;
    while (offset < length)
    {
        switch (_part)
        {
        case Part::Refused:
            return 0;
        case Part::Head:
            if (headByte(bytes[offset++]))
                _part = Part::FrameHeader;
            break;
        // If the call's fifth byte is the second of a header, offset 4 less 1 header byte gives 3,
        // so three bytes come before the frame.
        case Part::FrameHeader:
        {
            // Where this frame's header began, or 0 when that was in earlier bytes.
            const size_t headerStart = offset - std::min(offset, _headerBytes);
            headerByte(static_cast<unsigned char>(bytes[offset++]));
            if (_part == Part::Refused)
                return headerStart;
            break;
        }
        case Part::Payload:
        {
            // Only a close frame's first two bytes are read; the rest is passed over.
            while (_closeFrame && _codeBytes < 2 && _payloadLeft > 0 && offset < length)
            {
                _code = _code << 8 | static_cast<unsigned char>(bytes[offset]);
                ++_codeBytes;
                ++offset;
                --_payloadLeft;
                // Set only when both bytes are in, so a one-byte close payload leaves no code.
                if (_codeBytes == 2)
                    _closeCode = _code;
            }
            // Compared in 64 bits, since a declared length may exceed size_t; the result fits
            // because it is at most length - offset.
            const uint64_t skipped = std::min<uint64_t>(_payloadLeft, length - offset);
            offset += static_cast<size_t>(skipped);
            _payloadLeft -= skipped;
            if (_payloadLeft == 0)
                _part = Part::FrameHeader;
            break;
        }
        }
    }
    return _part == Part::Refused ? 0 : length;
}

bool WebSocketFrameWatcher::headByte(char byte)
{
    // A line of its own ending in CR LF or a bare LF ends the head.
    if (byte == '\n')
    {
        const bool emptyLine = !_lineHasText;
        _lineHasText = false;
        return emptyLine;
    }
    if (byte != '\r')
        _lineHasText = true;
    return false;
}

size_t WebSocketFrameWatcher::headerLength() const
{
    // Codes 0 to 125 are the length itself; 126 and 127 announce 2 or 8 more bytes, so a header
    // has at most 10, the size of `_header`.
    const unsigned lengthCode = _header[1] & 0x7f;
    return 2 + (lengthCode == 126 ? 2 : lengthCode == 127 ? 8 : 0);
}

void WebSocketFrameWatcher::headerByte(unsigned char byte)
{
    _header[_headerBytes++] = byte;
    if (_headerBytes == 2 && (byte & 0x80) != 0)
    {
        _problem = "the server sent a masked frame, which only a client may send";
        _part = Part::Refused;
        return;
    }
    if (_headerBytes >= 2 && _headerBytes == headerLength())
        headerComplete();
}

void WebSocketFrameWatcher::headerComplete()
{
    const unsigned lengthCode = _header[1] & 0x7f;
    uint64_t length = lengthCode;
    if (lengthCode >= 126)
    {
        // The longer lengths are big-endian: bytes 0x01 0x00 after code 126 give 256.
        length = 0;
        for (size_t i = 2; i < (lengthCode == 126 ? 4u : 10u); ++i)
            length = length << 8 | _header[i];
    }
    _closeFrame = (_header[0] & 0x0f) == 0x8;
    // A new close frame forgets the code of an earlier one, even if it brings none itself.
    if (_closeFrame)
        _closeCode.reset();
    _codeBytes = 0;
    _code = 0;
    _payloadLeft = length;
    _headerBytes = 0;
    _part = length > 0 ? Part::Payload : Part::FrameHeader;
}

} // namespace tesmo::network
