#include "core/LogText.h"

#include "core/Utf8Decoding.h"

namespace tesmo
{

namespace
{

constexpr std::string_view kEncodedReplacement = "\xEF\xBF\xBD";

bool isControl(char32_t codePoint)
{
    return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F);
}

// The character at offset as a log line shows it; moves offset past it.
std::string_view shownCharacterAt(std::string_view text, std::size_t& offset)
{
    const std::size_t start = offset;
    const char32_t codePoint = decodeUtf8At(text, offset);
    const std::string_view encoded = text.substr(start, offset - start);
    const bool malformed = codePoint == kReplacementCharacter && encoded != kEncodedReplacement;
    return isControl(codePoint) || malformed ? std::string_view("?") : encoded;
}

// Ends a cut text with the mark after its first cutAt bytes, where maxBytes leaves room for it.
void markCut(std::string& printable, std::size_t cutAt, std::size_t maxBytes)
{
    if (kLogTextCutMark.size() > maxBytes)
        return;
    printable.resize(cutAt);
    printable.append(kLogTextCutMark);
}

} // namespace

std::string printableLogText(std::string_view text, std::size_t maxBytes)
{
    std::string printable;
    std::size_t offset = 0;
    // Where the text is cut if what follows does not fit: late enough to leave room for the mark.
    std::size_t cutAt = 0;
    const std::size_t roomBeforeMark =
        maxBytes >= kLogTextCutMark.size() ? maxBytes - kLogTextCutMark.size() : 0;
    while (offset < text.size())
    {
        const std::string_view shown = shownCharacterAt(text, offset);
        if (shown.size() > maxBytes - printable.size())
        {
            markCut(printable, cutAt, maxBytes);
            break;
        }
        printable.append(shown);
        if (printable.size() <= roomBeforeMark)
            cutAt = printable.size();
    }
    return printable;
}

} // namespace tesmo
