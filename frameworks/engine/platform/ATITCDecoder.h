#pragma once

#include <cstddef>
#include <cstdint>

namespace tesmo
{

// The block kind of ATC data; the values are those of S3TCDecodeFlag too.
enum class ATITCDecodeFlag
{
    ATC_RGB = 1,                // colour only, 8-byte blocks
    ATC_EXPLICIT_ALPHA = 3,     // explicit 4-bit alpha, 16-byte blocks
    ATC_INTERPOLATED_ALPHA = 5, // interpolated alpha, 16-byte blocks
};

// Decodes one block (8 bytes for ATC_RGB, else 16) into 4 × 4 pixels of 32 bits (64 bytes, row by
// row): the colour endpoint's low, middle and high field, then alpha. False, writing nothing, for
// an unknown flag.
bool atitc_decode_block(const std::uint8_t* block, std::uint8_t* out, ATITCDecodeFlag flag);

// Decodes width × height pixels of ATC blocks into rows of width 32-bit pixels, with the same
// block walk, edge handling and checks as s3tc_decode.
bool atitc_decode(const std::uint8_t* encoded, std::size_t encodedLength, std::uint8_t* output,
                  std::size_t outputLength, int width, int height, ATITCDecodeFlag flag);

} // namespace tesmo
