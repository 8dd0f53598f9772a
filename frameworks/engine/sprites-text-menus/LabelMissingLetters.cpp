#include "sprites-text-menus/LabelMissingLetters.h"

#include "core/Log.h"
#include "core/LogText.h"
#include "core/StringUtils.h"

#include <cstdio>

namespace tesmo
{

namespace
{

bool isSurrogate(char32_t unit)
{
    return unit >= 0xD800 && unit <= 0xDFFF;
}

// A letter as the line shows it: quoted, or its code for what cannot stand on a line alone (controls,
// a lone surrogate half) and for letters past the first plane, which many terminals draw wrongly.
std::string shownLetter(char32_t letter)
{
    std::string utf8;
    if (letter >= 0x20 && letter != 0x7F && letter <= 0xFFFF && !isSurrogate(letter) &&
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
    if (StringUtils::isSecondUnitOfPair(text, cut))
        --cut;
    std::string utf8;
    StringUtils::UTF16ToUTF8(text.substr(0, cut), utf8);
    return printableLogText(utf8, 4 * units) + (cut < text.size() ? "..." : "");
}

} // namespace

void LabelMissingLetters::add(const std::u16string& text, size_t index, bool newToFont)
{
    _newToFont = _newToFont || newToFont;
    // The second half of a pair was counted with the first.
    if (StringUtils::isSecondUnitOfPair(text, index))
        return;
    const char32_t letter = StringUtils::codePointAt(text, index);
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
