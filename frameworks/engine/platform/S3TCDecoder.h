#pragma once

#include <cstddef>
#include <cstdint>

namespace tesmo
{

// The block kind of S3TC data; the values are those of ATITCDecodeFlag too.
enum class S3TCDecodeFlag
{
    DXT1 = 1, // colour only, 8-byte blocks
    DXT3 = 3, // explicit 4-bit alpha, 16-byte blocks
    DXT5 = 5, // interpolated alpha, 16-byte blocks
};

// Decodes one block (8 bytes for DXT1, else 16) into 4 × 4 RGBA8888 pixels (64 bytes, row by row).
// False, writing nothing, for an unknown flag.
bool s3tc_decode_block(const std::uint8_t* block, std::uint8_t* out, S3TCDecodeFlag flag);

// Decodes width × height pixels of S3TC blocks, rows of blocks from the top, into RGBA8888 rows of
// width pixels. Edge blocks that the picture covers only in part (every level below 4 × 4
// included) give their visible pixels. Needs ((width + 3) / 4) × ((height + 3) / 4) blocks and
// width × height × 4 bytes of output; false, writing nothing, when either falls short, a side is
// negative or above the pixel cap, or the flag is unknown.
bool s3tc_decode(const std::uint8_t* encoded, std::size_t encodedLength, std::uint8_t* output,
                 std::size_t outputLength, int width, int height, S3TCDecodeFlag flag);

} // namespace tesmo
