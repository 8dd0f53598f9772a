#pragma once

// A TrueType font made by the test itself: each glyph one filled rectangle, so that a glyph's
// pixels at a size are known by construction. Every letter is in a character map of format 12
// (full Unicode); those of the basic plane are in a format 4 map as well, as font tools save them.

#include <cstdint>
#include <string>
#include <vector>

namespace tesmo::test
{

struct TinyGlyph
{
    char32_t letter = 0;
    // Font units, y up from the baseline; a glyph whose rectangle is empty has no outline (a space).
    int left = 0;
    int bottom = 0;
    int right = 0;
    int top = 0;
    int advance = 0;
};

// A pair kerned in the font's "kern" table, by letters, in font units.
struct TinyKerning
{
    char32_t first = 0;
    char32_t second = 0;
    int amount = 0;
};

struct TinyFontRequest
{
    // 1024 units to the em: at 32 pixels a unit is 1/32 pixel, so multiples of 32 are whole pixels.
    int unitsPerEm = 1024;
    int ascender = 896;
    int descender = -128;
    std::string familyName = "Tesmo Tiny";
    std::vector<TinyGlyph> glyphs;
    std::vector<TinyKerning> kernings; // letters the glyphs lack are left out
};

// The bytes of the font file.
std::string tinyTrueType(const TinyFontRequest& request);

} // namespace tesmo::test
