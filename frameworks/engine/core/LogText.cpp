#include "core/LogText.h"

#include "core/Utf8Decoding.h"

namespace tesmo
{

namespace
{

constexpr std::string_view kEncodedReplacement = "\xEF\xBF\xBD";

struct CodePointRange
{
    char32_t first;
    char32_t last;
};

// Characters that break a line, drive a terminal, reorder what follows them or show nothing:
// from a file's name they could forge, hide or disguise a line. The joiners U+200C and U+200D
// stay, as words of several scripts and emoji need them and they only shape their neighbours.
constexpr CodePointRange kUnshownRanges[] = {
    {0x0000, 0x001F}, // C0 controls
    {0x007F, 0x009F}, // delete and the C1 controls
    {0x061C, 0x061C}, // Arabic letter mark
    {0x200B, 0x200B}, // zero-width space
    {0x200E, 0x200F}, // left-to-right and right-to-left marks
    {0x2028, 0x202E}, // line and paragraph separators, bidirectional embeddings and overrides
    {0x2060, 0x206F}, // word joiner, invisible operators, bidirectional isolates, deprecated formats
    {0xFEFF, 0xFEFF}, // byte-order mark, zero-width no-break space
    {0xFFF9, 0xFFFB}, // interlinear annotation, which hides the text it annotates
};

bool isUnshown(char32_t codePoint)
{
    for (const CodePointRange& range : kUnshownRanges)
    {
        if (codePoint >= range.first && codePoint <= range.last)
            return true;
    }
    return false;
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
