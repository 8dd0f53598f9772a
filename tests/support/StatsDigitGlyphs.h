#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tesmo::test
{

// What a one-line text drawn at its pixel size from the statistics digit image looks
// like over black: one bool per pixel, true where a glyph is lit, rows bottom up as
// glReadPixels returns them. Characters outside the image's first row are blank.
class StatsDigitGlyphs
{
public:
    static constexpr int kCellWidth = 12;
    static constexpr int kCellHeight = 32;

    // Decodes the built-in image; ready() tells whether that worked.
    StatsDigitGlyphs();

    bool ready() const { return _width > 0; }
    int width() const { return _width; }
    int height() const { return _height; }

    // Lit pixels of the text, kCellWidth * text.size() wide and kCellHeight high.
    std::vector<bool> expected(const std::string& text) const;
    // Whether the cell of the character has any lit pixel.
    bool hasInk(char character) const;
    // The band of cell rows that glyphs use, counted from the cell's bottom.
    int firstInkRow() const { return _firstInkRow; }
    int inkRowCount() const { return _inkRowCount; }

    // Pixels of an RGBA read-back (bottom up) whose lit state differs from the text's;
    // lit means all three colour channels above 127.
    static int countMismatches(const std::vector<bool>& expected, const std::vector<std::uint8_t>& rgba);

private:
    bool litInImage(int x, int y) const;
    void findInkRows();

    int _width = 0;
    int _height = 0;
    std::vector<std::uint8_t> _alpha;
    int _firstInkRow = 0;
    int _inkRowCount = 0;
};

} // namespace tesmo::test
