#pragma once

#include <string>
#include <unordered_set>
#include <vector>

namespace tesmo
{

// The letters one layout of a label meets that its font has no glyph for, named in one log line
// once the layout is done: a text of thousands of such letters writes one line, not one a letter.
// The line is written only when the layout met a letter its font had not named before (see
// FontAtlas::isFirstMissingLetter), so a label laid out again every frame does not repeat it.
// One object a layout: a label's line never counts another label's letters.
class LabelMissingLetters
{
public:
    static constexpr size_t kLettersShown = 5;
    static constexpr size_t kTextUnitsShown = 24;

    // The code unit at index of the text, which the font lacks; newToFont when the font had not
    // named it before. The two halves of a surrogate pair are one letter.
    void add(const std::u16string& text, size_t index, bool newToFont);

    // "Label: can't find letter definition for <count> letter(s) of "<text>" in <font>: 'a', 'b',
    // ... and <n> more", the count being the different letters missing, the text cut to its first
    // kTextUnitsShown code units; nothing unless a letter was new to the font.
    void log(const std::u16string& text, const std::string& fontDescription) const;

private:
    // Different letters, in the order the text has them.
    std::vector<char32_t> _letters;
    std::unordered_set<char32_t> _seen;
    bool _newToFont = false;
};

} // namespace tesmo
