#include "sprites-text-menus/LabelMissingLetters.h"

#include "core/Log.h"
#include "core/LogText.h"
#include "core/StringUtils.h"

#include <cstdio>

namespace tesmo
{

namespace
{

bool isHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// A letter as the line shows it: quoted, or its code for what cannot stand on a line alone (controls,
// a lone surrogate half) and for letters past the first plane, which many terminals draw wrongly.
std::string shownLetter(char32_t letter)
{
    std::string utf8;
    if (letter >= 0x20 && letter != 0x7F && letter <= 0xFFFF &&
        !isHighSurrogate(static_cast<char16_t>(letter)) && !isLowSurrogate(static_cast<char16_t>(letter)) &&
        StringUtils::UTF16ToUTF8(std::u16string(1, static_cast<char16_t>(letter)), utf8))
        return "'" + utf8 + "'";
    char code[16];
    std::snprintf(code, sizeof(code), "U+%04X", static_cast<unsigned>(letter));
    return code;
}

// The text's first code units, not splitting a surrogate pair, kept on one line.
std::string shownText(const std::u16string& text, size_t units)
{
    size_t cut = std::min(text.size(), units);
    if (cut < text.size() && cut > 0 && isHighSurrogate(text[cut - 1]))
        --cut;
    std::string utf8;
    StringUtils::UTF16ToUTF8(text.substr(0, cut), utf8);
    return printableLogText(utf8, 4 * units) + (cut < text.size() ? "..." : "");
}

} // namespace

void LabelMissingLetters::add(const std::u16string& text, size_t index, bool newToFont)
{
    _newToFont = _newToFont || newToFont;
    const char16_t unit = text[index];
    // The second half of a pair was counted with the first.
    if (isLowSurrogate(unit) && index > 0 && isHighSurrogate(text[index - 1]))
        return;
    char32_t letter = unit;
    if (isHighSurrogate(unit) && index + 1 < text.size() && isLowSurrogate(text[index + 1]))
        letter = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                 (static_cast<char32_t>(text[index + 1]) - 0xDC00);
    if (_seen.insert(letter).second)
        _letters.push_back(letter);
}

void LabelMissingLetters::log(const std::u16string& text, const std::string& fontDescription) const
{
    if (!_newToFont)
        return;
    std::string letters;
    const size_t shown = std::min(_letters.size(), kLettersShown);
    for (size_t index = 0; index < shown; ++index)
        letters += (index == 0 ? "" : ", ") + shownLetter(_letters[index]);
    if (_letters.size() > shown)
        letters += " and " + std::to_string(_letters.size() - shown) + " more";
    tesmo::log("Label: can't find letter definition for %zu letter%s of \"%s\" in %s: %s", _letters.size(),
               _letters.size() == 1 ? "" : "s", shownText(text, kTextUnitsShown).c_str(),
               fontDescription.c_str(), letters.c_str());
}

} // namespace tesmo
