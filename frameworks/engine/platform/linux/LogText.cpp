/*
 * Copies UTF-8 text for a log, putting "?" in place of each control character or malformed
 * sequence and stopping before the first character that would pass the byte limit.
 */
#include "platform/linux/LogText.h"

#include "platform/linux/Utf8Decoding.h"

namespace tesmo::platform
{

namespace
{

constexpr std::string_view kEncodedReplacement = "\xEF\xBF\xBD";

bool isControl(char32_t codePoint)
{
    return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F);
}

} // namespace

std::string printableLogText(std::string_view text, std::size_t maxBytes)
{
    std::string printable;
    std::size_t offset = 0;
    while (offset < text.size())
    {
        const std::size_t start = offset;
        const char32_t codePoint = decodeUtf8At(text, offset);
        const std::string_view encoded = text.substr(start, offset - start);
        // A replacement character spelled out in the input is genuine and kept; the same code
        // point decoded from other bytes marks damage.
        const bool malformed = codePoint == kReplacementCharacter && encoded != kEncodedReplacement;
        const std::string_view shown = isControl(codePoint) || malformed ? std::string_view("?") : encoded;
        if (shown.size() > maxBytes - printable.size())
            break;
        printable.append(shown);
    }
    return printable;
}

} // namespace tesmo::platform
