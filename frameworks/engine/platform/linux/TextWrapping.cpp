#include "platform/linux/TextWrapping.h"

#include "core/Utf8Decoding.h"

#include <cstddef>

namespace tesmo::platform
{

namespace
{

// Lines may exceed the width by this much, so a measure that adds up fractions
// differently from the caller's does not break a line that fits.
constexpr float kWidthTolerance = 0.01f;

bool isSpace(char32_t c)
{
    return c == ' ' || c == '\t' || c == 0x3000;
}

bool isCjk(char32_t c)
{
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7AF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) ||
           (c >= 0x20000 && c <= 0x3FFFF);
}

bool isIn(char32_t c, std::u32string_view set)
{
    return set.find(c) != std::u32string_view::npos;
}

// Characters that never start a line ...
bool isClosingPunctuation(char32_t c)
{
    return isIn(c, U",.!?;:)]}%\u3001\u3002\uFF0C\uFF0E\uFF1A\uFF1B\uFF01\uFF1F\uFF09\uFF3D\uFF5D\uFF05"
                   U"\u300D\u300F\u3011\u3015\u3009\u300B\u3017\u3019\u301B\u2019\u201D\u2026\u30FB\u30FC"
                   U"\uFF5E\uFF61\uFF63\uFF64");
}

// ... and characters that never end one.
bool isOpeningPunctuation(char32_t c)
{
    return isIn(c, U"([{\uFF08\uFF3B\uFF5B\u300C\u300E\u3010\u3014\u3008\u300A\u3016\u3018\u301A\u2018\u201C"
                   U"\uFF62");
}

bool mayBreakBetween(char32_t before, char32_t after)
{
    if (isSpace(after))
        return false;
    if (isSpace(before))
        return true;
    if (isClosingPunctuation(after) || isOpeningPunctuation(before))
        return false;
    return isCjk(before) || isCjk(after);
}

// A piece of a paragraph that is never broken inside (unless alone too wide):
// bytes [start, end) of which [start, inkEnd) are not trailing spaces.
struct Piece
{
    std::size_t start;
    std::size_t inkEnd;
    std::size_t end;
};

std::vector<Piece> splitIntoPieces(std::string_view paragraph)
{
    std::vector<Piece> pieces;
    char32_t previous = 0;
    std::size_t offset = 0;
    while (offset < paragraph.size())
    {
        std::size_t at = offset;
        char32_t c = decodeUtf8At(paragraph, offset);
        // Spaces that start the paragraph stay with its first word.
        bool hasInk = !pieces.empty() && pieces.back().inkEnd > pieces.back().start;
        if (pieces.empty() || (hasInk && mayBreakBetween(previous, c)))
            pieces.push_back({at, at, at});
        Piece& piece = pieces.back();
        piece.end = offset;
        if (!isSpace(c))
            piece.inkEnd = offset;
        previous = c;
    }
    return pieces;
}

// The largest i >= first for which fitsAt(i) holds, given that it holds at first and, widths
// growing with the text, fails after any i where it fails. The step doubles until it fails, then
// halves, so a line costs a few measures of at most twice its length, however long the text.
template <typename FitsAt>
std::size_t lastFitting(std::size_t first, const FitsAt& fitsAt)
{
    std::size_t good = first;
    std::size_t step = 1;
    while (fitsAt(good + step))
    {
        good += step;
        step *= 2;
    }
    std::size_t bad = good + step;
    while (bad - good > 1)
    {
        const std::size_t middle = good + (bad - good) / 2;
        if (fitsAt(middle))
            good = middle;
        else
            bad = middle;
    }
    return good;
}

// The ends of the characters of text[start, end), decoded as far as they are asked for.
class CharacterEnds
{
public:
    CharacterEnds(std::string_view text, std::size_t start, std::size_t end)
        : _text(text), _next(start), _end(end)
    {
    }

    // The end of the first `count` characters (count >= 1); npos when there are fewer.
    std::size_t endOf(std::size_t count)
    {
        while (_ends.size() < count && _next < _end)
        {
            decodeUtf8At(_text, _next);
            _ends.push_back(_next);
        }
        return _ends.size() < count ? std::string_view::npos : _ends[count - 1];
    }

private:
    std::string_view _text;
    std::size_t _next;
    std::size_t _end;
    std::vector<std::size_t> _ends;
};

// Byte offset where the longest run of whole characters of text[start, end) that fits ends, never
// less than one character (start itself when the run is empty).
std::size_t fittingPrefix(std::string_view text, std::size_t start, std::size_t end, float maxWidth,
                          const LineWidthMeasure& measure)
{
    if (start >= end)
        return start;
    CharacterEnds ends(text, start, end);
    const std::size_t count =
        lastFitting(1,
                    [&](std::size_t characters)
                    {
                        const std::size_t at = ends.endOf(characters);
                        return at != std::string_view::npos &&
                               measure(text.substr(start, at - start)) <= maxWidth + kWidthTolerance;
                    });
    return ends.endOf(count);
}

// Where the paragraph's last line ends: its trailing spaces take their advance, as far as they fit.
std::size_t keptTrailingSpaces(std::string_view paragraph, std::size_t lineStart, const Piece& last,
                               float maxWidth, const LineWidthMeasure& measure)
{
    CharacterEnds ends(paragraph, last.inkEnd, last.end);
    const std::size_t count = lastFitting(0,
                                          [&](std::size_t spaces)
                                          {
                                              const std::size_t at = ends.endOf(spaces);
                                              return at != std::string_view::npos &&
                                                     measure(paragraph.substr(lineStart, at - lineStart)) <=
                                                         maxWidth + kWidthTolerance;
                                          });
    return count == 0 ? last.inkEnd : ends.endOf(count);
}

void wrapParagraph(std::string_view paragraph, float maxWidth, const LineWidthMeasure& measure,
                   std::vector<std::string>& lines)
{
    std::vector<Piece> pieces = splitIntoPieces(paragraph);
    if (pieces.empty())
    {
        lines.emplace_back();
        return;
    }
    auto fits = [&](std::size_t start, std::size_t end)
    { return measure(paragraph.substr(start, end - start)) <= maxWidth + kWidthTolerance; };

    std::size_t index = 0;
    std::size_t lineStart = pieces[0].start;
    while (index < pieces.size())
    {
        // The first piece of a line always goes on it, cut when alone too wide; a word far longer
        // than a line is measured only as far as a line takes.
        const std::size_t cut = fittingPrefix(paragraph, lineStart, pieces[index].inkEnd, maxWidth, measure);
        if (cut < pieces[index].inkEnd)
        {
            lines.emplace_back(paragraph.substr(lineStart, cut - lineStart));
            lineStart = cut;
            continue;
        }
        const std::size_t last =
            lastFitting(index, [&](std::size_t piece)
                        { return piece < pieces.size() && fits(lineStart, pieces[piece].inkEnd); });
        std::size_t lineEnd = pieces[last].inkEnd;
        if (last + 1 == pieces.size())
            lineEnd = keptTrailingSpaces(paragraph, lineStart, pieces[last], maxWidth, measure);
        lines.emplace_back(paragraph.substr(lineStart, lineEnd - lineStart));
        index = last + 1;
        if (index < pieces.size())
            lineStart = pieces[index].start;
    }
}

} // namespace

std::vector<std::string> wrapText(std::string_view text, float maxWidth, const LineWidthMeasure& measure)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true)
    {
        std::size_t end = text.find_first_of("\r\n", start);
        std::string_view paragraph = text.substr(start, end == std::string_view::npos ? end : end - start);
        if (maxWidth > 0.0f)
            wrapParagraph(paragraph, maxWidth, measure, lines);
        else
            lines.emplace_back(paragraph);
        if (end == std::string_view::npos)
            break;
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return lines;
}

} // namespace tesmo::platform
