#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

// What the 4 × 4 block decoders share: the walk over an image's blocks with its size checks,
// the two alpha block kinds and the packed RGBA palette pixels of S3TC and ATC.
namespace tesmo::blocks
{

constexpr std::size_t kBlockEdge = 4;
constexpr std::size_t kBlockPixels = kBlockEdge * kBlockEdge;
constexpr std::size_t kRgbaBlockBytes = kBlockPixels * 4;

// The alpha a block carries; the numbers are the decode flags of S3TC and ATC.
enum class AlphaKind
{
    None = 1,
    Explicit = 3,
    Interpolated = 5,
};

std::optional<AlphaKind> alphaKindFromFlag(int flag);

// 8 bytes for colour only, 16 with an alpha block in front.
std::size_t encodedBlockBytes(AlphaKind kind);

// The 8-byte colour block: after the alpha block when the kind has one.
const std::uint8_t* colourBlockOf(const std::uint8_t* block, AlphaKind kind);

// Colour endpoint 0 or 1 of a colour block, a little-endian 16-bit number.
std::uint32_t colourEndpoint(const std::uint8_t* colourBlock, int index);

// The blocks covering width × height pixels: partial blocks at the right and bottom edges count
// whole, their hidden pixels are decoded and dropped.
struct BlockGrid
{
    std::size_t width = 0;
    std::size_t height = 0;
    std::size_t blocksWide = 0;
    std::size_t blocksHigh = 0;
    std::size_t blockBytes = 0;
    std::size_t encodedBytes = 0;
};

// Nothing when a side is negative, the picture exceeds kMaxImagePixels or sizes overflow.
std::optional<BlockGrid> planBlockGrid(long width, long height, std::size_t blockBytes);

// Where one decoded block lands in the image, clipped to the image.
struct BlockSpot
{
    std::size_t x = 0;
    std::size_t y = 0;
    std::size_t visibleWidth = 0;
    std::size_t visibleHeight = 0;
};

// Calls visit(blockBytes, spot) for every block, rows of blocks from the top, each from the left.
// The caller has checked that encoded holds grid.encodedBytes.
template<typename Visit>
void forEachBlock(const BlockGrid& grid, const std::uint8_t* encoded, Visit&& visit)
{
    for (std::size_t row = 0; row < grid.blocksHigh; ++row)
    {
        const std::size_t y = row * kBlockEdge;
        const std::size_t visibleHeight = grid.height - y < kBlockEdge ? grid.height - y : kBlockEdge;
        for (std::size_t column = 0; column < grid.blocksWide; ++column)
        {
            const std::size_t x = column * kBlockEdge;
            const std::size_t visibleWidth = grid.width - x < kBlockEdge ? grid.width - x : kBlockEdge;
            visit(encoded, BlockSpot{x, y, visibleWidth, visibleHeight});
            encoded += grid.blockBytes;
        }
    }
}

// Copies the visible part of a decoded 4 × 4 block (rows of 4 × bytesPerPixel bytes) into an image
// whose rows are stride bytes apart.
void copyVisiblePixels(const std::uint8_t* block, std::size_t bytesPerPixel, const BlockSpot& spot,
                       std::uint8_t* image, std::size_t stride);

// RGBA pixel with red in the low byte, so that it is stored as the bytes R, G, B, A.
constexpr std::uint32_t packRgba(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a)
{
    return r | g << 8 | b << 16 | a << 24;
}

constexpr std::uint32_t channelOf(std::uint32_t pixel, int channel)
{
    return (pixel >> (8 * channel)) & 0xFF;
}

// (2 × near + far) × 21 >> 6 per colour channel: a third of the way from near to far.
std::uint32_t mixOneThird(std::uint32_t near, std::uint32_t far);

using Palette = std::array<std::uint32_t, 4>;

// Writes the 16 pixels of a block as RGBA bytes, row by row: each pixel is its 2-bit colour index's
// palette entry; with an alpha kind other than None the palette carries alpha 0 and the alpha
// block in front of the colour block supplies it.
void writeBlockPixels(const std::uint8_t* block, AlphaKind kind, const Palette& palette, std::uint8_t* out);

using BlockDecoder = void (*)(const std::uint8_t* block, AlphaKind kind, std::uint8_t* out);

// Decodes a whole image of RGBA8888 pixels, rows of width pixels; false without writing
// when the flag is unknown, a side is negative or too large, or a buffer is too short.
bool decodeRgbaImage(const std::uint8_t* encoded, std::size_t encodedLength, std::uint8_t* output,
                     std::size_t outputLength, long width, long height, int flag, BlockDecoder decodeBlock);

} // namespace tesmo::blocks
