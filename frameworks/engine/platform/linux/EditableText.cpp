/*
 * Finds character boundaries in text that may hold ill-formed UTF-8. characterAt decides where a
 * character ends, and the other functions build on it by stepping forward from a known boundary.
 * Going back also walks from offset 0, so its cost grows with the offset.
 */
#include "platform/linux/EditableText.h"

#include "core/Utf8Decoding.h"

namespace tesmo::platform
{

namespace
{

constexpr std::string_view kEncodedReplacement = "\xEF\xBF\xBD";

// The character at offset and its end; an ill-formed byte stands alone.
char32_t characterAt(std::string_view text, std::size_t offset, std::size_t& end)
{
    end = offset;
    const char32_t value = decodeUtf8At(text, end);
    // The decoded value alone cannot tell a U+FFFD really written in the text from a failed
    // decode, so the bytes are compared. After a failure the end is one byte on, wherever the
    // decoder stopped.
    if (value == kReplacementCharacter &&
        text.substr(offset, kEncodedReplacement.size()) != kEncodedReplacement)
        end = offset + 1;
    return value;
}

} // namespace

std::size_t nextCharacterEnd(std::string_view text, std::size_t offset)
{
    if (offset >= text.size())
        return text.size();
    std::size_t end = offset;
    characterAt(text, offset, end);
    return end;
}

std::size_t characterBoundaryAtOrBefore(std::string_view text, std::size_t offset)
{
    if (offset >= text.size())
        return text.size();
    std::size_t boundary = 0;
    while (boundary < offset)
    {
        const std::size_t next = nextCharacterEnd(text, boundary);
        if (next > offset)
            break;
        boundary = next;
    }
    return boundary;
}

std::size_t previousCharacterStart(std::string_view text, std::size_t offset)
{
    if (offset == 0)
        return 0;
    // For "a\xC3\xA9" and offset 3, offset 2 lies inside the two-byte sequence, so the walk stops
    // at 1.
    return characterBoundaryAtOrBefore(text, offset - 1);
}

std::size_t utf16Length(std::string_view text)
{
    std::size_t units = 0;
    for (std::size_t offset = 0; offset < text.size();)
    {
        std::size_t end = offset;
        const char32_t value = characterAt(text, offset, end);
        units += value > 0xFFFF ? 2 : 1;
        offset = end;
    }
    return units;
}

std::size_t characterCount(std::string_view text)
{
    std::size_t count = 0;
    for (std::size_t offset = 0; offset < text.size(); offset = nextCharacterEnd(text, offset))
        ++count;
    return count;
}

} // namespace tesmo::platform
