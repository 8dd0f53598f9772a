/*
 * Formats printf-style text, converts strings between UTF-8, UTF-16 and UTF-32, and classifies and
 * trims UTF-16 units. Input in UTF-8 runs through one strict loop that passes each code point to
 * an appender, so the UTF-16 and UTF-32 conversions reject the same bytes. The opposite direction
 * joins surrogate pairs first and then encodes. Conversions build a local string and move it to
 * the output after the whole input has passed, so a partial result never reaches the caller.
 */
#include "core/StringUtils.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <new>

namespace tesmo
{
namespace StringUtils
{

namespace
{

// The caller starts and ends args. A null format, a formatting error or a failed buffer allocation
// gives an empty string.
std::string formatArguments(const char* format, va_list args)
{
    if (format == nullptr)
        return std::string();

    // Most descriptions are short: try the stack first, measure, and allocate only when needed.
    char shortBuffer[512];
    // vsnprintf consumes the list it is given, so measuring uses a copy and args stays usable for
    // the second call.
    va_list measureArgs;
    va_copy(measureArgs, args);
    const int length = std::vsnprintf(shortBuffer, sizeof shortBuffer, format, measureArgs);
    va_end(measureArgs);
    if (length < 0)
        return std::string();
    const auto fullLength = static_cast<size_t>(length);
    // The length excludes the terminator: 511 characters fit here, while a result of 512 was cut
    // in the stack buffer and needs the heap.
    if (fullLength < sizeof shortBuffer)
        return std::string(shortBuffer, fullLength);

    const size_t keptLength = std::min(fullLength, kMaxFormatLength);
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[keptLength + 1]);
    if (!buffer)
        return std::string();
    // The size counts the terminator, so exactly keptLength characters come before it even when
    // the result is cut.
    std::vsnprintf(buffer.get(), keptLength + 1, format, args);
    return std::string(buffer.get(), keptLength);
}

constexpr char32_t kHighSurrogateFirst = 0xD800;
constexpr char32_t kLowSurrogateFirst = 0xDC00;
constexpr char32_t kLowSurrogateLast = 0xDFFF;
constexpr char32_t kFirstSupplementary = 0x10000;

bool isHighSurrogate(char32_t unit)
{
    return unit >= kHighSurrogateFirst && unit < kLowSurrogateFirst;
}

bool isLowSurrogate(char32_t unit)
{
    return unit >= kLowSurrogateFirst && unit <= kLowSurrogateLast;
}

// Decodes the well-formed UTF-8 sequence at `pos` and moves past it. The allowed range of
// the second byte after E0, ED, F0 and F4 is what excludes overlong forms, surrogates and
// values above U+10FFFF.
bool decodeUtf8(const std::string& text, size_t& pos, char32_t& codePoint)
{
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80)
    {
        codePoint = lead;
        ++pos;
        return true;
    }

    size_t trailCount = 0;
    unsigned char secondLow = 0x80;
    unsigned char secondHigh = 0xBF;
    if (lead < 0xC2)
        return false; // a continuation byte, or the lead of an overlong two-byte form
    if (lead < 0xE0)
    {
        trailCount = 1;
        codePoint = lead & 0x1F;
    }
    else if (lead < 0xF0)
    {
        trailCount = 2;
        codePoint = lead & 0x0F;
        secondLow = lead == 0xE0 ? 0xA0 : 0x80;
        secondHigh = lead == 0xED ? 0x9F : 0xBF;
    }
    else if (lead < 0xF5)
    {
        trailCount = 3;
        codePoint = lead & 0x07;
        secondLow = lead == 0xF0 ? 0x90 : 0x80;
        secondHigh = lead == 0xF4 ? 0x8F : 0xBF;
    }
    else
    {
        return false;
    }

    // pos is below the size, so the subtraction cannot wrap. A three-byte lead with one trail byte
    // left gives 2 <= 2 and fails before a read past the end.
    if (text.size() - pos <= trailCount)
        return false;
    for (size_t i = 1; i <= trailCount; ++i)
    {
        const auto trail = static_cast<unsigned char>(text[pos + i]);
        const unsigned char low = i == 1 ? secondLow : 0x80;
        const unsigned char high = i == 1 ? secondHigh : 0xBF;
        if (trail < low || trail > high)
            return false;
        // Each trail byte adds six bits: E2 82 AC goes through 0x02 and 0x82 to 0x20AC.
        codePoint = (codePoint << 6) | (trail & 0x3F);
    }
    // Reached only on success, so a failed call leaves pos at the lead byte.
    pos += trailCount + 1;
    return true;
}

// Hands every code point of `text` to `append`; false at the first ill-formed sequence.
template<typename Append>
bool decodeAllUtf8(const std::string& text, Append append)
{
    size_t pos = 0;
    char32_t codePoint = 0;
    while (pos < text.size())
    {
        if (!decodeUtf8(text, pos, codePoint))
            return false;
        append(codePoint);
    }
    return true;
}

void appendUtf16(std::u16string& out, char32_t codePoint)
{
    if (codePoint < kFirstSupplementary)
    {
        out += static_cast<char16_t>(codePoint);
        return;
    }
    // The 20-bit offset is split into two halves of ten bits: U+1F600 has offset 0xF600, which
    // gives 0x3D and 0x200, so the units are D83D DE00.
    const char32_t offset = codePoint - kFirstSupplementary;
    out += static_cast<char16_t>(kHighSurrogateFirst + (offset >> 10));
    out += static_cast<char16_t>(kLowSurrogateFirst + (offset & 0x3FF));
}

// Expects a valid code point: surrogates are not checked here, as encodeUtf16AsUtf8 rejects lone
// ones and joins pairs beforehand.
void appendUtf8(std::string& out, char32_t codePoint)
{
    if (codePoint < 0x80)
    {
        out += static_cast<char>(codePoint);
    }
    else if (codePoint < 0x800)
    {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    else if (codePoint < kFirstSupplementary)
    {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

char16_t swapBytes(char16_t unit)
{
    // The shift is done in int, so the cast must drop the old high byte: 0xFFFE becomes 0xFFFEFF,
    // then 0xFEFF.
    return static_cast<char16_t>((unit << 8) | (unit >> 8));
}

bool encodeUtf16AsUtf8(const std::u16string& units, size_t start, std::string& out)
{
    for (size_t i = start; i < units.size(); ++i)
    {
        char32_t codePoint = units[i];
        if (isHighSurrogate(codePoint))
        {
            // The end test comes first, so a high surrogate in last place fails without reading
            // past the units.
            if (i + 1 == units.size() || !isLowSurrogate(units[i + 1]))
                return false;
            // Stepping i here consumes the low half; otherwise the next round would reject it as
            // unpaired.
            const char32_t low = units[++i];
            codePoint =
                ((codePoint - kHighSurrogateFirst) << 10) + (low - kLowSurrogateFirst) + kFirstSupplementary;
        }
        else if (isLowSurrogate(codePoint))
        {
            return false;
        }
        appendUtf8(out, codePoint);
    }
    return true;
}

} // namespace

std::string format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string result = formatArguments(format, args);
    va_end(args);
    return result;
}

bool UTF8ToUTF16(const std::string& utf8, std::u16string& outUtf16)
{
    if (utf8.empty())
    {
        outUtf16.clear();
        return true;
    }
    std::u16string converted;
    // UTF-16 never needs more units than UTF-8 has bytes (four bytes make two units), so this one
    // reservation is enough.
    converted.reserve(utf8.size());
    if (!decodeAllUtf8(utf8, [&](char32_t codePoint) { appendUtf16(converted, codePoint); }))
        return false;
    // Callers treat the result as a C string of units.
    const size_t terminator = converted.find(u'\0');
    // The cut comes after everything is decoded, so ill-formed bytes behind a NUL still fail the
    // conversion.
    if (terminator != std::u16string::npos)
        converted.resize(terminator);
    outUtf16 = std::move(converted);
    return true;
}

bool UTF16ToUTF8(const std::u16string& utf16, std::string& outUtf8)
{
    outUtf8.clear();
    if (utf16.empty())
        return true;

    std::u16string swapped;
    // Points at the input or at its swapped copy, so the input is copied only when its units need
    // swapping.
    const std::u16string* units = &utf16;
    if (utf16.front() == 0xFFFE)
    {
        swapped = utf16;
        std::transform(swapped.begin(), swapped.end(), swapped.begin(), swapBytes);
        units = &swapped;
    }
    // A swapped mark now reads 0xFEFF too, so one test serves both byte orders. A text of only the
    // mark succeeds with an empty result.
    const size_t start = units->front() == 0xFEFF ? 1 : 0;

    std::string converted;
    converted.reserve(units->size());
    if (!encodeUtf16AsUtf8(*units, start, converted))
        return false;
    outUtf8 = std::move(converted);
    return true;
}

bool UTF8ToUTF32(const std::string& utf8, std::u32string& outUtf32)
{
    std::u32string converted;
    converted.reserve(utf8.size());
    if (!decodeAllUtf8(utf8, [&](char32_t codePoint) { converted += codePoint; }))
        return false;
    outUtf32 = std::move(converted);
    return true;
}

std::string joinCarriageReturnLineFeeds(const std::string& text)
{
    std::string joined;
    joined.reserve(text.size());
    for (size_t at = 0; at < text.size(); ++at)
    {
        // Drops a carriage return only when a line feed follows directly, so "\r\r\n" becomes
        // "\r\n": the first one stays.
        if (text[at] != '\r' || at + 1 == text.size() || text[at + 1] != '\n')
            joined.push_back(text[at]);
    }
    return joined;
}

bool isUnicodeSpace(char16_t ch)
{
    return (ch >= 0x0009 && ch <= 0x000D) || ch == 0x0020 || ch == 0x0085 || ch == 0x00A0 || ch == 0x1680 ||
           (ch >= 0x2000 && ch <= 0x200A) || ch == 0x2028 || ch == 0x2029 || ch == 0x202F || ch == 0x205F ||
           ch == 0x3000;
}

bool isCJKUnicode(char16_t ch)
{
    return (ch >= 0x4E00 && ch <= 0x9FBF)     // CJK unified ideographs
           || (ch >= 0x2E80 && ch <= 0x2FDF)  // radicals and Kangxi radicals
           || (ch >= 0x2FF0 && ch <= 0x30FF)  // description characters, punctuation, kana
           || (ch >= 0x3100 && ch <= 0x31BF)  // bopomofo, hangul compatibility jamo, kanbun
           || (ch >= 0xAC00 && ch <= 0xD7AF)  // hangul syllables
           || (ch >= 0xF900 && ch <= 0xFAFF)  // compatibility ideographs
           || (ch >= 0xFE30 && ch <= 0xFE4F)  // compatibility forms
           || (ch >= 0x31C0 && ch <= 0x4DFF); // strokes, katakana extensions, extension A
}

void trimUTF16Vector(std::vector<char16_t>& str)
{
    auto end = str.end();
    while (end != str.begin() && isUnicodeSpace(*(end - 1)))
        --end;
    str.erase(end, str.end());
}

int getIndexOfLastNotChar16(const std::vector<char16_t>& str, char16_t c)
{
    // i stays one above the tested index, so the unsigned counter ends at 0 without wrapping. For
    // units 5, 7, 0, 0 and c = 0 the result is 1.
    for (size_t i = str.size(); i > 0; --i)
    {
        if (str[i - 1] != c)
            return static_cast<int>(i - 1);
    }
    return -1;
}

} // namespace StringUtils
} // namespace tesmo
