/*
 * Places a label's letters, breaks its lines and aligns them, working on the label's UTF-16 text
 * and its per-letter records. createStringSprites moves a pen in whole pixels and writes one
 * record per code unit it reaches, with positions divided by the content scale. multilineText and
 * alignText read those records, so they must run after it; multilineText replaces the text, which
 * then has to be laid out again before the records match. suffixWidths repeats the same pen
 * arithmetic to measure each tail of the text without touching the records.
 */
#include "sprites-text-menus/LabelTextFormatter.h"

#include "core/Director.h"
#include "core/NumericConversions.h"
#include "core/StringUtils.h"
#include "sprites-text-menus/FontAtlas.h"
#include "sprites-text-menus/Label.h"
#include "sprites-text-menus/LabelMissingLetters.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace tesmo
{

namespace
{

// Positions and sizes are divided by this, so a zero, negative or non-finite scale is replaced by
// 1.
float contentScaleFactor()
{
    const float scale = Director::getInstance()->getContentScaleFactor();
    return std::isfinite(scale) && scale > 0.0f ? scale : 1.0f;
}

// Pixels of a line box, from the top of the first line to the bottom of the last.
struct TextBlock
{
    // Height of the lines, cut to the whole lines that fit when the label's height is fixed and
    // too small.
    int total = 0;
    // Where the first line's top lies, measured upwards from the bottom; lines descend from here.
    int top = 0;
};

// With lines of 20, 5 lines, scale 1 and a label height of 50, the total of 100 is cut to the 2
// whole lines that fit, 40. The top is then 50 for TOP, (50 + 40) / 2 = 45 for CENTER and 40 for
// BOTTOM. With no label height, total and top are both 100. A line height of 0 is never divided
// by, since its total of 0 cannot exceed the box.
TextBlock textBlock(double lineHeight, int lineCount, unsigned int labelHeight,
                    TextVAlignment alignment, float scale)
{
    TextBlock block;
    block.total = std::max(truncateToInt(lineHeight * lineCount), 0);
    block.top = block.total;
    if (labelHeight == 0)
        return block;
    const double box = static_cast<double>(scale) * labelHeight;
    if (block.total > box)
        block.total = std::max(truncateToInt(lineHeight * std::trunc(box / lineHeight)), 0);
    switch (alignment)
    {
    case TextVAlignment::TOP:
        block.top = truncateToInt(box);
        break;
    case TextVAlignment::CENTER:
        block.top = truncateToInt((box + block.total) * 0.5);
        break;
    case TextVAlignment::BOTTOM:
        block.top = block.total;
        break;
    }
    return block;
}

// A text's width in pixels: its longest line, where the last letter drawn counts by its glyph
// when that is wider than its advance.
double pixelWidth(int longestLine, int lastAdvance, float lastWidth, float scale)
{
    // The glyph width is brought to pixels before it is compared with the advance. For a longest
    // line of 100, an advance of 10 and a glyph 12 pixels wide, the result is 100 - 10 + 12 = 102.
    const double scaledWidth = static_cast<double>(scale) * lastWidth;
    return lastAdvance < scaledWidth ? longestLine - lastAdvance + scaledWidth : longestLine;
}

} // namespace

bool LabelTextFormatter::createStringSprites(Label* label)
{
    // Reset even when there is nothing to lay out, so that no record of an earlier text counts as
    // shown.
    label->_limitShowCount = 0;
    const std::u16string& text = label->_currentUTF16String;
    FontAtlas* atlas = label->_fontAtlas;
    if (text.empty() || atlas == nullptr)
        return false;

    const float scale = contentScaleFactor();
    const double lineHeight = label->_commonLineHeight;
    TextBlock block = textBlock(lineHeight, label->_currNumLines, label->_labelHeight, label->_vAlignment,
                                scale);
    int top = block.top;

    const bool clipping = label->_currentLabelType == LabelFontKind::TTF && label->_clipEnabled;
    int clipTop = 0;
    int clipBottom = 0;
    bool lineStart = true;
    int lineIndex = 0;
    int penX = 0;
    int longestLine = 0;
    int advance = 0;
    FontLetterDefinition definition;
    // The width's last letter is the last one drawn: a trailing line feed or missing letter
    // must not stretch the text by a glyph it does not show.
    int lastAdvance = 0;
    float lastWidth = 0.0f;
    LabelMissingLetters missingLetters;

    for (size_t index = 0; index < text.length(); ++index)
    {
        // Records share their index with the text's code units. Second units and line feeds
        // therefore get placeholders, and missing letters get a record too; multilineText and
        // alignText rely on this.
        const auto spriteIndex = static_cast<int>(index);
        // A pair's second unit belongs to the letter drawn for its first.
        if (StringUtils::isSecondUnitOfPair(text, index))
        {
            label->recordPlaceholderInfo(spriteIndex);
            continue;
        }
        const char32_t letter = StringUtils::codePointAt(text, index);
        int offsetX = -1;
        int offsetY = -1;
        advance = -1;
        if (atlas->getLetterDefinitionForChar(letter, definition))
        {
            offsetX = truncateToInt(definition.offsetX);
            offsetY = truncateToInt(definition.offsetY);
            advance = definition.xAdvance;
        }
        if (letter == U'\n')
        {
            // The layout stops when less than a full line is left below. With a top of 40 and
            // lines of 20, the first line feed moves the top to 20 and goes on; a second would
            // give 0 and ends the loop. The text after that has no records.
            const int nextTop = truncateToInt(top - lineHeight);
            label->recordPlaceholderInfo(spriteIndex);
            if (nextTop < lineHeight)
                break;
            penX = 0;
            ++lineIndex;
            lineStart = true;
            top = nextTop;
            continue;
        }

        // Glyphs without height, such as blanks, do not count. clipTop becomes the smallest offset
        // from the top in the first line, while clipBottom starts afresh on each line and so ends
        // as the smallest of the last line that has a visible glyph.
        if (clipping && definition.height > 0.0f)
        {
            if (lineStart)
            {
                clipBottom = definition.clipBottom;
                if (lineIndex == 0)
                    clipTop = offsetY;
            }
            else
            {
                clipBottom = std::min(clipBottom, definition.clipBottom);
                if (lineIndex == 0 && offsetY < clipTop)
                    clipTop = offsetY;
            }
            lineStart = false;
        }

        const int kerning = label->kerningAt(index);
        // Pixels to points, with y growing upwards. At scale 2, an offsetX of 3, a pen at 40 and a
        // kerning of -1 give x = 42 / 2 = 21; a top of 80 and an offsetY of 10 give y = 35.
        const Vec2 position(static_cast<float>(static_cast<double>(offsetX) + penX + kerning) / scale,
                            static_cast<float>(static_cast<double>(top) - offsetY) / scale);
        label->recordLetterInfo(position, definition, spriteIndex);
        if (definition.validDefinition)
        {
            // The pen is truncated after each letter, so fractions of the additional kerning do
            // not add up: with advances of 10 and an extra 0.5, it stands at 10 and then 20, not
            // 21. A missing letter leaves the pen where it was.
            penX = truncateToInt(penX + (label->_additionalKerning + static_cast<float>(kerning + advance)));
            longestLine = std::max(longestLine, penX);
            lastAdvance = advance;
            lastWidth = definition.width;
        }
        else
        {
            missingLetters.add(text, index, atlas->isFirstMissingLetter(letter));
        }
    }
    missingLetters.log(text, fontDescription(label));

    const double width = pixelWidth(longestLine, lastAdvance, lastWidth, scale);
    double height = label->_labelHeight != 0 ? static_cast<double>(scale) * label->_labelHeight : block.total;
    if (clipping)
    {
        // Takes the empty strips above and below the glyphs off the height, in whole points. At
        // scale 2, strips of 5 and 4 pixels make 4.5 points, cut to 4, so 8 pixels go.
        height -= scale * std::trunc((static_cast<double>(clipTop) + clipBottom) / scale);
        // The bottom strip is gone from the box, so the letters move down by its height to stay
        // inside.
        const float drop = static_cast<float>(clipBottom) / scale;
        for (int shown = 0; shown < label->_limitShowCount; ++shown)
            label->_lettersInfo[static_cast<size_t>(shown)].position.y -= drop;
    }
    label->setContentSize(Size(static_cast<float>(width / scale), static_cast<float>(height / scale)));
    return true;
}

std::string LabelTextFormatter::fontDescription(const Label* label)
{
    switch (label->_currentLabelType)
    {
    case LabelFontKind::TTF:
        return "font \"" + label->_fontConfig.fontFilePath + "\"";
    case LabelFontKind::BMFONT:
        return "font \"" + label->_bmFontPath + "\"";
    default:
        return "the char map";
    }
}

// Wraps the text to _maxLineWidth by building a copy with line feeds added. The letters' positions
// come from a layout without these breaks, so a line's width is the distance from its first
// letter's left edge to the current letter's right edge.
bool LabelTextFormatter::multilineText(Label* label)
{
    const int limit = label->_limitShowCount;
    const float scaleX = label->getScaleX();
    const auto lineWidth = static_cast<float>(label->_maxLineWidth);
    const bool breakAnywhere = label->_lineBreakWithoutSpaces;
    const std::u16string& text = label->_currentUTF16String;
    const std::vector<Label::LetterInfo>& records = label->_lettersInfo;

    // output holds text whose line is settled; word holds the letters since the last break
    // opportunity, which may still move to the next line together.
    std::vector<char16_t> output;
    std::vector<char16_t> word;
    output.reserve(static_cast<size_t>(limit));
    word.reserve(25);
    float wordStart = -1.0f;
    float lineStart = -1.0f;
    bool inWord = false;
    bool inLine = false;
    // j counts the letters handled and skip the records passed over for having no glyph; their sum
    // is the index of the next record.
    int skip = 0;
    int j = 0;

    // Closes the line after the pending word. Clearing both flags makes the next letter set the
    // start of a new word and a new line.
    const auto endLineWithWord = [&]()
    {
        StringUtils::trimUTF16Vector(word);
        word.push_back(u'\n');
        output.insert(output.end(), word.begin(), word.end());
        word.clear();
        wordStart = lineStart = -1.0f;
        inWord = inLine = false;
    };
    // The letter at the index, both units of a surrogate pair.
    const auto appendLetter = [&](size_t at)
    {
        word.push_back(text[at]);
        if (StringUtils::unitsOfLetterAt(text, at) == 2)
            word.push_back(text[at + 1]);
    };
    // Settles the pending word on the current line and begins a new one with this letter. A space
    // is not added here, because the caller has already put it at the end of the word. Advances j,
    // so callers continue the loop without stepping again.
    const auto flush = [&](size_t at)
    {
        output.insert(output.end(), word.begin(), word.end());
        word.clear();
        if (!StringUtils::isUnicodeSpace(text[at]))
            appendLetter(at);
        inLine = true;
        inWord = false;
        wordStart = -1.0f;
        ++j;
    };

    while (j + skip < limit)
    {
        const int first = j + skip;
        int invalid = 0;
        // Passes over records without a glyph. A line feed among them ends the line; a pair's
        // second unit was already copied with its first by appendLetter. The bound is checked
        // after each step, so no record past the limit is read.
        while (!records[static_cast<size_t>(first + invalid)].def.validDefinition)
        {
            if (text[static_cast<size_t>(first + invalid)] == u'\n')
                endLineWithWord();
            ++invalid;
            if (first + invalid >= limit)
                break;
        }
        skip += invalid;
        if (j + skip >= limit)
            break;

        const auto at = static_cast<size_t>(j + skip);
        const char16_t letter = text[at];
        const Label::LetterInfo& record = records[at];
        if (!inWord)
            wordStart = scaleX * record.position.x;
        // After a word has moved down, inWord is still set but inLine is not, so the new line is
        // measured from the word's first letter. If that word starts at 80, a letter ending at 115
        // takes up 35 of the new line.
        if (!inLine)
            lineStart = wordStart;

        if (StringUtils::isUnicodeSpace(letter))
        {
            word.push_back(letter);
            flush(at);
            continue;
        }
        const bool cjk = StringUtils::isCJKUnicode(letter);
        // The change from a CJK letter to another kind of letter is a break opportunity, although
        // no space stands there.
        if (!word.empty() && StringUtils::isCJKUnicode(word.back()) && !cjk)
        {
            flush(at);
            continue;
        }

        const float right = scaleX * (record.position.x + record.contentSize.width);
        if (right - lineStart <= lineWidth)
        {
            appendLetter(at);
            inWord = inLine = true;
        }
        else if (!breakAnywhere && !cjk)
        {
            // The whole word moves to the next line.
            appendLetter(at);
            // Output that is empty or only spaces is dropped and gets no line feed, so a first
            // word too wide for the line does not leave a blank line above it.
            if (StringUtils::getIndexOfLastNotChar16(output, u' ') == -1)
                output.clear();
            else
                StringUtils::trimUTF16Vector(output);
            if (!output.empty())
                output.push_back(u'\n');
            inLine = false;
            inWord = true;
            lineStart = -1.0f;
        }
        else if (word.empty() && !inLine)
        {
            // Alone on its line and still too wide: it stays.
            appendLetter(at);
            inWord = inLine = true;
        }
        else
        {
            // The line breaks before the letter, which is looked at again.
            endLineWithWord();
            // j is not advanced. On the second look the word is empty and the line is new, so the
            // letter either fits or is kept by the branch above, and the loop always moves on.
            continue;
        }
        ++j;
    }
    output.insert(output.end(), word.begin(), word.end());

    // Assigned only now because text refers to this same string and was read throughout the loop.
    // The line count and kernings depend on the text, so both are computed again from the new one.
    label->_currentUTF16String.assign(output.begin(), output.end());
    label->computeStringNumLines();
    label->computeHorizontalKernings(label->_currentUTF16String);
    return true;
}

// Shifts each line as a whole, judging its width by the right edge of its last letter.
// Left-aligned lines stay where createStringSprites put them. The content is first widened to the
// label's fixed width, if that is larger, so lines align within the full box.
bool LabelTextFormatter::alignText(Label* label)
{
    const Size& size = label->Node::getContentSize();
    if (size.width < static_cast<float>(label->_labelWidth))
        label->setContentSize(Size(static_cast<float>(label->_labelWidth), size.height));
    const float contentWidth = label->Node::getContentSize().width;
    const TextHAlignment alignment = label->_hAlignment;
    const std::u16string& text = label->_currentUTF16String;
    std::vector<Label::LetterInfo>& records = label->_lettersInfo;
    const int shown = label->_limitShowCount;

    int lettersBefore = 0;
    int lineNumber = 0;
    int lineLength = 0;
    // Runs one step past the end so that the last line, which has no line feed, is closed too.
    for (size_t index = 0; index <= text.length(); ++index)
    {
        if (index < text.length() && text[index] != u'\n')
        {
            ++lineLength;
            continue;
        }
        if (lineLength > 0)
        {
            // Letters and line feeds are counted apart, and their sum is a text index. In "ab\ncd"
            // the second line has 2 letters before it, a length of 2 and line number 1, so its
            // last letter is at 2 + 2 - 1 + 1 = 4.
            int last = lettersBefore + lineLength - 1 + lineNumber;
            // A line ending in a letter past U+FFFF ends in its pair's second unit, which draws nothing.
            if (StringUtils::isSecondUnitOfPair(text, static_cast<size_t>(last)))
                --last;
            // The layout may have stopped before the end of the text, so a letter can lack a shown
            // record; the loop below checks the same bound.
            if (last < shown && records[static_cast<size_t>(last)].def.validDefinition)
            {
                const Label::LetterInfo& lastLetter = records[static_cast<size_t>(last)];
                const float right = lastLetter.position.x + lastLetter.contentSize.width;
                // With a content width of 200 and a line ending at 150, the shift is 50 for RIGHT
                // and 25 for CENTER.
                float shift = 0.0f;
                if (alignment == TextHAlignment::RIGHT)
                    shift = contentWidth - right;
                else if (alignment == TextHAlignment::CENTER)
                    shift = contentWidth * 0.5f - right * 0.5f;
                if (shift != 0.0f)
                {
                    for (int letter = 0; letter < lineLength; ++letter)
                    {
                        const int at = lettersBefore + lineNumber + letter;
                        if (at < shown)
                            records[static_cast<size_t>(at)].position.x += shift;
                    }
                }
            }
            lettersBefore += lineLength;
        }
        ++lineNumber;
        lineLength = 0;
    }
    return true;
}

// Gives, for each code unit, the width in points of the text from there to its end, plus a final 0
// for the empty tail. Two passes over the text replace a layout per tail. An empty result means
// the widths cannot be derived this way and the caller has to measure otherwise.
std::vector<float> LabelTextFormatter::suffixWidths(const Label* label)
{
    // Called for its effect only, before the label's text and atlas are read below.
    label->getContentSize();
    // With a box, wrapping, extra kerning or a fractional line height, the pen or the number of
    // lines laid out could differ from the plain sums used here.
    const bool oneLinePerLineFeed = label->_labelWidth == 0 && label->_labelHeight == 0 &&
                                    label->_maxLineWidth == 0 && label->_additionalKerning == 0.0f &&
                                    label->_commonLineHeight == std::trunc(label->_commonLineHeight);
    // After invalid UTF-8 a label shows an older text than the one it was given.
    std::u16string given;
    if (label->_currentLabelType != LabelFontKind::TTF || label->_fontAtlas == nullptr || !oneLinePerLineFeed ||
        !StringUtils::UTF8ToUTF16(label->_originalUTF8String, given) || given != label->_currentUTF16String)
        return {};

    const std::u16string& text = label->_currentUTF16String;
    const FontAtlas* atlas = label->_fontAtlas;
    const size_t count = text.size();
    const float scale = contentScaleFactor();

    // Forward: each letter's pen before and after it within its line, as the whole text lays it out.
    struct Letter
    {
        bool drawn = false;
        // Also set for missing letters and second units, so a tail that starts at one of them
        // still knows where the pen stood.
        int penBefore = 0;
        int penAfter = 0;
        int kerning = 0;
        int advance = 0;
        float width = 0.0f;
    };
    std::vector<Letter> letters(count);
    FontLetterDefinition definition;
    int penX = 0;
    for (size_t index = 0; index < count; ++index)
    {
        if (text[index] == u'\n')
        {
            penX = 0;
            continue;
        }
        Letter& letter = letters[index];
        letter.penBefore = penX;
        if (StringUtils::isSecondUnitOfPair(text, index))
            continue;
        atlas->getLetterDefinitionForChar(StringUtils::codePointAt(text, index), definition);
        if (!definition.validDefinition)
            continue;
        letter.drawn = true;
        letter.kerning = label->kerningAt(index);
        letter.advance = definition.xAdvance;
        letter.width = definition.width;
        penX += letter.kerning + letter.advance;
        letter.penAfter = penX;
    }

    // Backward: a suffix's first line is the tail of a line of the text, shifted left by the pen
    // where it starts (its first letter has no kerning, nothing precedes it); its later lines
    // are whole lines of the text.
    std::vector<float> widths(count + 1, 0.0f);
    int tailMax = INT_MIN; // the furthest pen of the current line from here on; none yet
    int laterLinesMax = 0;
    int lastAdvance = 0;
    float lastWidth = 0.0f;
    bool lastFound = false;
    for (size_t index = count; index-- > 0;)
    {
        int longestLine = laterLinesMax;
        if (text[index] == u'\n')
        {
            // The line after this line feed has been read back to its start, so tailMax is its
            // full width; it now counts as a later line for the tails further left.
            laterLinesMax = std::max(laterLinesMax, tailMax);
            longestLine = laterLinesMax;
            tailMax = INT_MIN;
        }
        else
        {
            const Letter& letter = letters[index];
            if (letter.drawn)
            {
                tailMax = std::max(tailMax, letter.penAfter);
                // Going backwards, the first drawn letter met is the last one of the text, and it
                // stays the last for each longer tail.
                if (!lastFound)
                {
                    lastFound = true;
                    lastAdvance = letter.advance;
                    lastWidth = letter.width;
                }
            }
            // Nothing drawn yet on this line leaves INT_MIN, and subtracting from that would
            // overflow.
            if (tailMax != INT_MIN)
            {
                // With advances of 10 and a kerning of -2 before the second and third letters, the
                // pens after them are 10, 18 and 26. The tail from the second letter starts at 10
                // - 2 = 8 and is 26 - 8 = 18 wide.
                const int start = letter.penBefore + (letter.drawn ? letter.kerning : 0);
                longestLine = std::max(longestLine, tailMax - start);
            }
        }
        widths[index] = static_cast<float>(pixelWidth(longestLine, lastAdvance, lastWidth, scale) / scale);
    }
    return widths;
}

} // namespace tesmo
