/*
 * Builds messages from pieces while holding them to a size cap and, for text, to UTF-8. addPiece
 * opens a message if none is open, checks the room, appends, has checkText look at the new bytes,
 * and then waits or completes. `_checkedBytes` marks how far the text is proven, so earlier
 * characters are not decoded again. Completing or dropping a message closes it, and the next piece
 * opens another.
 */
#include "network/WebSocketMessageJoiner.h"

#include "core/Utf8Decoding.h"

#include <algorithm>
#include <utility>

namespace tesmo::network
{

namespace
{

constexpr std::string_view kReplacementEncoding = "\xEF\xBF\xBD";

// The bytes of the character a byte starts; 0 for a byte no character starts with.
size_t utf8CharacterLength(unsigned char lead)
{
    // 0xC0 and 0xC1 could start only overlong forms, and 0xF5 upwards only values past U+10FFFF,
    // so they get 0.
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// Where the text's last character starts when the text ends before it does, else the text's end.
size_t wholeCharactersEnd(std::string_view text)
{
    // An unfinished character has at most 3 bytes. For "a" 0xE2 0x82, one back is a continuation
    // byte and two back is a lead of length 3, more than 2, so the end is 1.
    for (size_t back = 1; back <= std::min<size_t>(3, text.size()); ++back)
    {
        const auto byte = static_cast<unsigned char>(text[text.size() - back]);
        if ((byte & 0xC0) == 0x80)
            continue;
        return utf8CharacterLength(byte) > back ? text.size() - back : text.size();
    }
    return text.size();
}

} // namespace

bool WebSocketMessageJoiner::isUtf8(std::string_view text)
{
    size_t offset = 0;
    while (offset < text.size())
    {
        const size_t start = offset;
        // The decoder yields U+FFFD for malformed input, but a text may also hold that character
        // itself; only its exact three bytes tell the two apart.
        if (decodeUtf8At(text, offset) == kReplacementCharacter &&
            text.substr(start, offset - start) != kReplacementEncoding)
            return false;
    }
    return true;
}

WebSocketMessageJoiner::Result WebSocketMessageJoiner::addPiece(const char* bytes, size_t length, bool binary,
                                                                bool lastPiece, size_t stillToCome)
{
    if (!_inMessage)
    {
        _inMessage = true;
        _binary = binary;
        // A finished message that was not taken is discarded here.
        _joined.clear();
        _checkedBytes = 0;
    }
    const size_t room = _maxMessageBytes - _joined.size();
    // Subtracting avoids a sum that could overflow. With a cap of 10 and 6 joined, room is 4; a
    // piece of 3 with 2 to come is refused now, since 2 > 1.
    if (length > room || stillToCome > room - length)
        return dropMessage(Result::TooLarge);
    if (length > 0)
        _joined.append(bytes, length);
    if (!_binary && !checkText(lastPiece))
        return dropMessage(Result::NotUtf8);
    if (!lastPiece)
        return Result::Incomplete;
    _inMessage = false;
    return Result::Complete;
}

bool WebSocketMessageJoiner::checkText(bool lastPiece)
{
    const std::string_view joined(_joined);
    // At the last piece nothing more can complete a split character, so the whole rest is checked
    // and a cut one fails.
    const size_t end = lastPiece ? joined.size() : wholeCharactersEnd(joined);
    if (end > _checkedBytes && !isUtf8(joined.substr(_checkedBytes, end - _checkedBytes)))
        return false;
    _checkedBytes = std::max(_checkedBytes, end);
    return true;
}

WebSocketMessageJoiner::Result WebSocketMessageJoiner::dropMessage(Result why)
{
    _joined.clear();
    // clear alone would keep the capacity, which may be near the cap.
    _joined.shrink_to_fit();
    _inMessage = false;
    return why;
}

std::string WebSocketMessageJoiner::takeMessage()
{
    std::string message = std::move(_joined);
    // A moved-from string has unspecified contents, so it is emptied explicitly.
    _joined.clear();
    return message;
}

} // namespace tesmo::network
