#include "core/LogText.h"

#include "core/UnshownCodePoints.h"
#include "core/Utf8Decoding.h"

#include <algorithm>
#include <iterator>

namespace tesmo
{

namespace
{

constexpr std::string_view kEncodedReplacement = "\xEF\xBF\xBD";

// Characters that break a line, drive a terminal, reorder what follows them or show nothing:
// from a file's name they could forge, hide or disguise a line.
bool isUnshown(char32_t codePoint)
{
    const auto* after =
        std::upper_bound(std::begin(kUnshownCodePoints), std::end(kUnshownCodePoints), codePoint,
                         [](char32_t point, const CodePointRange& range) { return point < range.first; });
    return after != std::begin(kUnshownCodePoints) && codePoint <= std::prev(after)->last;
}

// The character at offset as a log line shows it; moves offset past it.
std::string_view shownCharacterAt(std::string_view text, std::size_t& offset)
{
    const std::size_t start = offset;
    const char32_t codePoint = decodeUtf8At(text, offset);
    const std::string_view encoded = text.substr(start, offset - start);
    const bool malformed = codePoint == kReplacementCharacter && encoded != kEncodedReplacement;
    return isUnshown(codePoint) || malformed ? std::string_view("?") : encoded;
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
