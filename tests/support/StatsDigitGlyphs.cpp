/*
 * Decodes the built-in digit image, keeps its alpha channel, and predicts from it which pixels of
 * a drawn text are lit. expected() lays out one cell per character, bottom row first, and
 * countMismatches() compares such a bitmap with RGBA pixels read back in the same order.
 */
#include "support/StatsDigitGlyphs.h"

#include "core/StatsDigitImage.h"
#include "platform/Image.h"

#include <algorithm>

namespace tesmo::test
{

StatsDigitGlyphs::StatsDigitGlyphs()
{
    auto* image = new Image();
    if (image->initWithImageData(cc_fps_images_png, cc_fps_images_len()) && image->hasAlpha())
    {
        _width = image->getWidth();
        _height = image->getHeight();
        const unsigned char* data = image->getData();
        _alpha.resize(static_cast<size_t>(_width) * static_cast<size_t>(_height));
        for (size_t i = 0; i < _alpha.size(); ++i)
            _alpha[i] = data[i * 4 + 3];
        findInkRows();
    }
    image->release();
}

void StatsDigitGlyphs::findInkRows()
{
    // The bounds start crossed, so an image without lit pixels leaves highest below lowest and the
    // ink fields untouched. Only the first row of cells is scanned.
    int lowest = kCellHeight;
    int highest = -1;
    for (int y = 0; y < kCellHeight && y < _height; ++y)
    {
        for (int x = 0; x < _width; ++x)
        {
            if (!litInImage(x, y))
                continue;
            // Image rows run top down, cell rows bottom up.
            const int row = kCellHeight - 1 - y;
            lowest = std::min(lowest, row);
            highest = std::max(highest, row);
        }
    }
    if (highest >= lowest)
    {
        _firstInkRow = lowest;
        _inkRowCount = highest - lowest + 1;
    }
}

bool StatsDigitGlyphs::litInImage(int x, int y) const
{
    return _alpha[static_cast<size_t>(y) * static_cast<size_t>(_width) + static_cast<size_t>(x)] > 127;
}

std::vector<bool> StatsDigitGlyphs::expected(const std::string& text) const
{
    const int width = kCellWidth * static_cast<int>(text.size());
    std::vector<bool> lit(static_cast<size_t>(width) * kCellHeight, false);
    const int cellsPerRow = _width / kCellWidth;
    for (size_t i = 0; i < text.size(); ++i)
    {
        // Cells follow character codes from '.', so '0' (48 - 46) is cell 2. The mask keeps
        // earlier characters from going negative: a space gives -14, which becomes 242.
        const int index = (static_cast<unsigned char>(text[i]) - '.') & 0xFF;
        const int cellLeft = (index % cellsPerRow) * kCellWidth;
        const int cellTop = (index / cellsPerRow) * kCellHeight;
        // A character whose cell lies below the image keeps its place in the text but stays unlit.
        if (cellTop + kCellHeight > _height)
            continue;
        for (int row = 0; row < kCellHeight; ++row)
        {
            // Read-backs run bottom up; the image top down.
            const int imageY = cellTop + kCellHeight - 1 - row;
            for (int column = 0; column < kCellWidth; ++column)
            {
                // With cells W wide and two characters, row 1, column 0 of the second one lands at
                // 1 * 2W + W = 3W.
                const size_t at = static_cast<size_t>(row) * static_cast<size_t>(width) + i * kCellWidth +
                                  static_cast<size_t>(column);
                lit[at] = litInImage(cellLeft + column, imageY);
            }
        }
    }
    return lit;
}

bool StatsDigitGlyphs::hasInk(char character) const
{
    const std::vector<bool> cell = expected(std::string(1, character));
    for (bool pixel : cell)
    {
        if (pixel)
            return true;
    }
    return false;
}

int StatsDigitGlyphs::countMismatches(const std::vector<bool>& expected,
                                      const std::vector<std::uint8_t>& rgba)
{
    int mismatches = 0;
    // Stops at the shorter of the two, so pixels missing from rgba are not counted as mismatches.
    for (size_t i = 0; i < expected.size() && i * 4 + 2 < rgba.size(); ++i)
    {
        // A pixel is lit only when red, green and blue all exceed 127; its alpha is ignored.
        const bool lit = rgba[i * 4] > 127 && rgba[i * 4 + 1] > 127 && rgba[i * 4 + 2] > 127;
        if (lit != expected[i])
            ++mismatches;
    }
    return mismatches;
}

} // namespace tesmo::test
