#pragma once

#include <string>
#include <vector>

namespace tesmo
{

class Label;

// Lays out the text of an atlas label: places its letters, breaks its lines at the maximum
// line width and shifts centred and right-aligned lines. Works in whole pixels and stores
// points.
class LabelTextFormatter
{
public:
    // Records every letter of the current text and sets the content size; false for no text.
    static bool createStringSprites(Label* label);
    // Inserts line breaks where lines pass the maximum line width; the label's source text stays.
    static bool multilineText(Label* label);
    // Shifts each line's letters for its horizontal alignment.
    static bool alignText(Label* label);
    // The width a label like this one would have for each suffix of its text, entry i for the
    // suffix from UTF-16 unit i and a last entry of 0, found in one pass instead of one layout
    // each. Empty unless it is a TrueType label on one line per line feed: no width, height or
    // maximum line width, no extra kerning and a whole-pixel line height.
    static std::vector<float> suffixWidths(const Label* label);

private:
    // The label's font as its log lines name it.
    static std::string fontDescription(const Label* label);
};

} // namespace tesmo
