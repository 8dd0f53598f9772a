#pragma once

namespace tesmo
{

// Where one letter's glyph lies on an atlas page and how it is placed.
struct FontLetterDefinition
{
    // The letter's code point: past U+FFFF only for FreeType fonts, whose labels read a surrogate
    // pair as one letter; bitmap fonts and char maps name their letters by 16-bit code.
    char32_t letter = 0;
    float U = 0.0f; // points, top left of the box on its page
    float V = 0.0f;
    float width = 0.0f; // points
    float height = 0.0f;
    float offsetX = 0.0f; // pixels, from the pen to the box's left edge
    float offsetY = 0.0f; // pixels, from the top of the line down to the box's top
    int textureID = 0;
    bool validDefinition = false;
    int xAdvance = 0;   // pixels
    int clipBottom = 0; // pixels between the box's bottom and the line's bottom
};

} // namespace tesmo
