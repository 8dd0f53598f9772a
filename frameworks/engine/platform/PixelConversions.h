#pragma once

#include <cstddef>

// Conversions of RGBA8888 pixel data (bytes red, green, blue, alpha).
namespace tesmo
{

// Each colour byte c becomes (c × (alpha + 1)) >> 8; alpha stays.
void premultiplyRgba(unsigned char* pixels, std::size_t pixelCount);

// Undoes premultiplyRgba: every colour gets the smallest straight value that premultiplies back
// to it, so a premultiplied picture survives a round trip exactly. Colours of fully transparent
// pixels become 0; colours above their alpha saturate at 255.
void unpremultiplyRgba(unsigned char* pixels, std::size_t pixelCount);

// Copies red, green and blue of every pixel into rgb (pixelCount × 3 bytes), dropping alpha.
void dropAlpha(const unsigned char* rgba, std::size_t pixelCount, unsigned char* rgb);

} // namespace tesmo
