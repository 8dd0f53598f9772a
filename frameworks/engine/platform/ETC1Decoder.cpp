/*
 * Decodes ETC1 images to RGB888 or RGB565. etc1_decode_image checks sizes and buffers, then walks
 * the blocks; for each one etc1_decode_block expands 8 bytes into 16 RGB pixels in a scratch
 * buffer, and the visible part is copied in the requested pixel size. A block is read as two
 * big-endian words: the high one holds two base colours, two modifier table numbers and the mode
 * bits, the low one a 2-bit modifier index per pixel. decode_subblock runs once per half.
 */
#include "platform/ETC1Decoder.h"

#include "platform/CompressedBlocks.h"

#include <algorithm>
#include <array>

namespace tesmo
{

namespace
{

// Intensity modifiers per table codeword, in pixel-index order: +small, +large, -small, -large.
constexpr std::array<std::array<int, 4>, 8> kModifierTables = {{
    {2, 8, -2, -8},
    {5, 17, -5, -17},
    {9, 29, -9, -29},
    {13, 42, -13, -42},
    {18, 60, -18, -60},
    {24, 80, -24, -80},
    {33, 106, -33, -106},
    {47, 183, -47, -183},
}};

// Channels are ints because adding a modifier can take them below 0 or above 255 before
// clampChannel.
struct BaseColour
{
    int red = 0;
    int green = 0;
    int blue = 0;
};

std::uint32_t readBig32(const etc1_byte* bytes)
{
    return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 | std::uint32_t(bytes[2]) << 8 |
           std::uint32_t(bytes[3]);
}

// Repeats the field in both nibbles so that the full range is reached: 0xF becomes 255 and 0x8
// becomes 136.
int widen4(std::uint32_t field)
{
    return static_cast<int>(field << 4 | field);
}

// Refills the low three bits from the field's top bits: 31 becomes 255, and 16 becomes 128 + 4 =
// 132.
int widen5(std::uint32_t field)
{
    return static_cast<int>(field << 3 | field >> 2);
}

// Two's complement in three bits: 3 stays 3, 4 becomes -4 and 7 becomes -1.
int signed3(std::uint32_t field)
{
    return field >= 4 ? static_cast<int>(field) - 8 : static_cast<int>(field);
}

// Individual mode: two 4-bit colours per channel, one per half.
void readIndividualColours(std::uint32_t high, BaseColour& first, BaseColour& second)
{
    // The nibbles of the two colours alternate from the top of the word, so each shift for the
    // second colour is 4 less than for the first.
    first = {widen4((high >> 28) & 0xF), widen4((high >> 20) & 0xF), widen4((high >> 12) & 0xF)};
    second = {widen4((high >> 24) & 0xF), widen4((high >> 16) & 0xF), widen4((high >> 8) & 0xF)};
}

// Differential mode: a 5-bit colour and a signed 3-bit offset to the second colour per channel.
void readDifferentialColours(std::uint32_t high, BaseColour& first, BaseColour& second)
{
    const auto channel = [high](int shift, int& base, int& other)
    {
        const std::uint32_t field = (high >> (shift + 3)) & 0x1F;
        base = widen5(field);
        // The offset applies to the 5-bit value before widening. The mask keeps the sum within
        // five bits, so 10 with offset -1 gives 9, while 0 with offset -1 wraps to 31.
        other = widen5((field + signed3((high >> shift) & 0x7)) & 0x1F);
    };
    channel(24, first.red, second.red);
    channel(16, first.green, second.green);
    channel(8, first.blue, second.blue);
}

etc1_byte clampChannel(int value)
{
    return static_cast<etc1_byte>(std::clamp(value, 0, 255));
}

// Fills one half of a decoded block: the left and right 2 × 4 halves, or with the flip bit the
// top and bottom 4 × 2 halves. Pixel indices run down the columns: bit x × 4 + y of each half word.
void decode_subblock(etc1_byte* out, const BaseColour& base, const std::array<int, 4>& modifiers,
                     std::uint32_t low, bool second, bool flipped)
{
    // The second half starts two columns to the right, or two rows down when flipped; together the
    // two calls cover all 16 pixels once.
    const std::uint32_t firstX = (second && !flipped) ? 2 : 0;
    const std::uint32_t firstY = (second && flipped) ? 2 : 0;
    const std::uint32_t columns = flipped ? 4 : 2;
    const std::uint32_t rows = flipped ? 2 : 4;
    for (std::uint32_t x = firstX; x < firstX + columns; ++x)
    {
        for (std::uint32_t y = firstY; y < firstY + rows; ++y)
        {
            const std::uint32_t bit = x * 4 + y;
            // The low half word holds bit 0 of each index and the high half word bit 1. Shifting
            // by 15 rather than 16 leaves the upper bit already in place: the pixel at x 1, y 2
            // uses bits 6 and 22.
            const std::uint32_t index = ((low >> (bit + 15)) & 0x2) | ((low >> bit) & 0x1);
            const int modifier = modifiers[index];
            // The output runs row by row although the indices run down the columns.
            etc1_byte* pixel = out + (y * 4 + x) * 3;
            pixel[0] = clampChannel(base.red + modifier);
            pixel[1] = clampChannel(base.green + modifier);
            pixel[2] = clampChannel(base.blue + modifier);
        }
    }
}

void copyVisibleAsRgb565(const etc1_byte* block, const blocks::BlockSpot& spot, etc1_byte* out,
                         std::size_t stride)
{
    for (std::size_t row = 0; row < spot.visibleHeight; ++row)
    {
        const etc1_byte* source = block + row * blocks::kBlockEdge * 3;
        etc1_byte* target = out + (spot.y + row) * stride + spot.x * 2;
        for (std::size_t column = 0; column < spot.visibleWidth; ++column, source += 3, target += 2)
        {
            // Drops the low 3, 2 and 3 bits of red, green and blue. The result is stored low byte
            // first: pure red packs to 0xF800 and is written as 00, F8.
            const unsigned packed = (source[0] >> 3) << 11 | (source[1] >> 2) << 5 | (source[2] >> 3);
            target[0] = static_cast<etc1_byte>(packed & 0xFF);
            target[1] = static_cast<etc1_byte>(packed >> 8);
        }
    }
}

// Bytes the output must hold: every row but the last at full stride, the last only its pixels.
bool outputFits(std::size_t outLength, const blocks::BlockGrid& grid, std::size_t pixelSize,
                std::size_t stride)
{
    // For example, 5 × 3 pixels of 3 bytes at stride 16 need 2 × 16 + 15 = 47 bytes, not 48.
    const std::size_t rowBytes = grid.width * pixelSize;
    if (grid.height == 0 || grid.width == 0)
    {
        return true;
    }
    if (stride < rowBytes)
    {
        return false;
    }
    // The stride comes from the caller, so the product and the sum are checked for overflow; a
    // wrapped total could otherwise pass the length test.
    std::size_t needed = 0;
    return !__builtin_mul_overflow(stride, grid.height - 1, &needed) &&
           !__builtin_add_overflow(needed, rowBytes, &needed) && outLength >= needed;
}

} // namespace

// Reads 8 bytes and writes 48, as 4 rows of 4 RGB pixels. Neither length is checked here, so the
// caller must provide both.
void etc1_decode_block(const etc1_byte* in, etc1_byte* out)
{
    const std::uint32_t high = readBig32(in);
    const std::uint32_t low = readBig32(in + 4);
    const bool differential = (high & 0x2) != 0;
    const bool flipped = (high & 0x1) != 0;
    BaseColour first;
    BaseColour second;
    if (differential)
    {
        readDifferentialColours(high, first, second);
    }
    else
    {
        readIndividualColours(high, first, second);
    }
    // Each half has its own table number: bits 5 to 7 for the first and bits 2 to 4 for the
    // second.
    decode_subblock(out, first, kModifierTables[(high >> 5) & 0x7], low, false, flipped);
    decode_subblock(out, second, kModifierTables[(high >> 2) & 0x7], low, true, flipped);
}

// Returns 0 on success and -1 when an argument is refused, in which case nothing has been written.
int etc1_decode_image(const etc1_byte* in, std::size_t inLength, etc1_byte* out, std::size_t outLength,
                      etc1_uint32 width, etc1_uint32 height, etc1_uint32 pixelSize, etc1_uint32 stride)
{
    if (pixelSize != 2 && pixelSize != 3)
    {
        return -1;
    }
    const auto grid = blocks::planBlockGrid(width, height, kETC1EncodedBlockSize);
    if (!grid || inLength < grid->encodedBytes || (in == nullptr && grid->encodedBytes != 0) ||
        !outputFits(outLength, *grid, pixelSize, stride) || (out == nullptr && outLength != 0))
    {
        return -1;
    }
    std::array<etc1_byte, kETC1DecodedBlockSize> pixels;
    blocks::forEachBlock(*grid, in,
                         [&](const etc1_byte* block, const blocks::BlockSpot& spot)
                         {
                             etc1_decode_block(block, pixels.data());
                             // The scratch block is RGB888 in both cases, so only 2-byte pixels
                             // need converting while they are copied.
                             if (pixelSize == 3)
                             {
                                 blocks::copyVisiblePixels(pixels.data(), 3, spot, out, stride);
                             }
                             else
                             {
                                 copyVisibleAsRgb565(pixels.data(), spot, out, stride);
                             }
                         });
    return 0;
}

} // namespace tesmo
