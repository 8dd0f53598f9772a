#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tesmo
{
namespace StringUtils
{

// Longest text format returns; longer results are cut.
constexpr size_t kMaxFormatLength = 100 * 1024 - 1;

// printf-style formatting into a string of at most kMaxFormatLength characters.
std::string format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The conversions are strict: ill-formed input (overlong forms, encoded surrogates, values
// above U+10FFFF, cut-off sequences, unpaired surrogates) fails without replacement characters.

// An empty input clears the output. The result ends before the first NUL. On failure the
// output is left as it was.
bool UTF8ToUTF16(const std::string& utf8, std::u16string& outUtf16);

// A leading byte-order mark is dropped; a byte-swapped one (U+FFFE) first swaps every unit.
// An empty input clears the output. On failure the output is cleared.
bool UTF16ToUTF8(const std::u16string& utf16, std::string& outUtf8);

// One code point per character, NULs included. An empty input clears the output. On failure
// the output is left as it was.
bool UTF8ToUTF32(const std::string& utf8, std::u32string& outUtf32);

// The text with each carriage return and line feed pair made one line feed: text from Windows
// ends its lines so. A carriage return alone stays.
std::string joinCarriageReturnLineFeeds(const std::string& text);

// Letters read from UTF-16 text, inline: the labels' layout asks for every unit of a text.
inline bool isHighSurrogateUnit(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

inline bool isLowSurrogateUnit(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The code units of the letter at index (below text.size()): 2 for a surrogate pair, else 1.
inline size_t unitsOfLetterAt(const std::u16string& text, size_t index)
{
    return isHighSurrogateUnit(text[index]) && index + 1 < text.size() && isLowSurrogateUnit(text[index + 1]) ? 2
                                                                                                            : 1;
}

// The letter whose first code unit is at index (below text.size()): a surrogate pair is one
// letter past U+FFFF; any other unit, a lone surrogate included, is a letter of its own.
inline char32_t codePointAt(const std::u16string& text, size_t index)
{
    const char32_t unit = text[index];
    if (unitsOfLetterAt(text, index) == 1)
        return unit;
    return 0x10000 + ((unit - 0xD800) << 10) + (static_cast<char32_t>(text[index + 1]) - 0xDC00);
}

// Whether the unit at index is the second half of a surrogate pair, which belongs to the letter
// before it.
inline bool isSecondUnitOfPair(const std::u16string& text, size_t index)
{
    return index > 0 && index < text.size() && isLowSurrogateUnit(text[index]) &&
           isHighSurrogateUnit(text[index - 1]);
}

// White space as the label's line breaking sees it.
bool isUnicodeSpace(char16_t ch);

// CJK ideographs, kana, hangul and their punctuation: text that may break between characters.
bool isCJKUnicode(char16_t ch);

// Removes the trailing run of isUnicodeSpace units.
void trimUTF16Vector(std::vector<char16_t>& str);

// Index of the last unit that differs from c, or -1 when there is none.
int getIndexOfLastNotChar16(const std::vector<char16_t>& str, char16_t c);

} // namespace StringUtils
} // namespace tesmo
