/*
 * Turns images stored as 4 × 4 blocks into plain pixels, and supplies the grid, alpha and palette
 * helpers that the block decoders build on. decodeRgbaImage is the path for a whole image: it maps
 * the flag to an alpha kind, has planBlockGrid compute and check the sizes, then walks the blocks
 * with forEachBlock, calling the supplied decoder into a scratch block and copying the visible
 * part out. A decoder can pass its four-colour palette to writeBlockPixels, which merges in the
 * alpha block. All checks come before the walk because the per-block helpers do no bounds checks
 * of their own.
 */
#include "platform/CompressedBlocks.h"

#include "platform/ImageBufferSize.h"

#include <bit>
#include <cstring>

namespace tesmo::blocks
{

namespace
{

constexpr std::size_t kAlphaBlockBytes = 8;
constexpr std::size_t kColourBlockBytes = 8;

// Assembles the number byte by byte, so the result depends neither on the host's byte order nor on
// the alignment of the pointer.
std::uint32_t readLittle32(const std::uint8_t* bytes)
{
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
           std::uint32_t(bytes[3]) << 24;
}

void storeRgba(std::uint8_t* out, std::uint32_t pixel)
{
    // A packed pixel has red in its low byte, so on a little-endian host its memory already reads
    // R, G, B, A and can be copied whole; other hosts must pick the channels out one by one.
    if constexpr (std::endian::native == std::endian::little)
    {
        std::memcpy(out, &pixel, 4);
    }
    else
    {
        for (int channel = 0; channel < 4; ++channel)
        {
            out[channel] = static_cast<std::uint8_t>(channelOf(pixel, channel));
        }
    }
}

// 16 values of 4 bits, pixel 0 in the low nibble; 4 bits widen to 8 by × 17.
void decodeExplicitAlpha(const std::uint8_t* alphaBlock, std::uint8_t* alpha)
{
    for (std::size_t pixel = 0; pixel < kBlockPixels; ++pixel)
    {
        // Each byte serves two pixels: 0xF0 gives alpha 0 to the even pixel and 15 × 17 = 255 to
        // the odd one.
        const std::uint8_t pair = alphaBlock[pixel / 2];
        const std::uint8_t nibble = (pixel % 2 == 0) ? (pair & 0x0F) : (pair >> 4);
        alpha[pixel] = static_cast<std::uint8_t>(nibble * 17);
    }
}

// The order of the endpoints selects the table. With a0 greater than a1 there are six steps
// between them: 255 and 0 give (6 × 255 + 0) / 7 = 218 at entry 2. Otherwise, equal endpoints
// included, there are four steps and the last two entries are fixed at 0 and 255: 0 and 255 give
// 255 / 5 = 51 at entry 2. The 32-bit parameters keep the products from being cut to a byte.
std::array<std::uint8_t, 8> interpolatedAlphaTable(std::uint32_t a0, std::uint32_t a1)
{
    if (a0 <= a1)
    {
        return {static_cast<std::uint8_t>(a0),
                static_cast<std::uint8_t>(a1),
                static_cast<std::uint8_t>((4 * a0 + a1) / 5),
                static_cast<std::uint8_t>((3 * a0 + 2 * a1) / 5),
                static_cast<std::uint8_t>((2 * a0 + 3 * a1) / 5),
                static_cast<std::uint8_t>((a0 + 4 * a1) / 5),
                0,
                255};
    }
    return {static_cast<std::uint8_t>(a0),
            static_cast<std::uint8_t>(a1),
            static_cast<std::uint8_t>((6 * a0 + a1) / 7),
            static_cast<std::uint8_t>((5 * a0 + 2 * a1) / 7),
            static_cast<std::uint8_t>((4 * a0 + 3 * a1) / 7),
            static_cast<std::uint8_t>((3 * a0 + 4 * a1) / 7),
            static_cast<std::uint8_t>((2 * a0 + 5 * a1) / 7),
            static_cast<std::uint8_t>((a0 + 6 * a1) / 7)};
}

// Two endpoint bytes, then 48 bits of 3-bit indices, pixel 0 in the lowest bits.
void decodeInterpolatedAlpha(const std::uint8_t* alphaBlock, std::uint8_t* alpha)
{
    const auto table = interpolatedAlphaTable(alphaBlock[0], alphaBlock[1]);
    std::uint64_t indices = 0;
    // Runs from the last byte down so that byte 2 ends up lowest; pixel 0 then reads bits 0 to 2
    // and pixel 15 reads bits 45 to 47.
    for (int byte = 7; byte >= 2; --byte)
    {
        indices = indices << 8 | alphaBlock[byte];
    }
    for (std::size_t pixel = 0; pixel < kBlockPixels; ++pixel)
    {
        alpha[pixel] = table[(indices >> (3 * pixel)) & 0x7];
    }
}

} // namespace

std::optional<AlphaKind> alphaKindFromFlag(int flag)
{
    // Only the listed numbers may become an AlphaKind; 2 or 4, for example, gives nothing, so
    // later code can treat every kind other than None as having an alpha block.
    switch (flag)
    {
    case static_cast<int>(AlphaKind::None):
    case static_cast<int>(AlphaKind::Explicit):
    case static_cast<int>(AlphaKind::Interpolated):
        return static_cast<AlphaKind>(flag);
    default:
        return std::nullopt;
    }
}

std::size_t encodedBlockBytes(AlphaKind kind)
{
    return kind == AlphaKind::None ? kColourBlockBytes : kAlphaBlockBytes + kColourBlockBytes;
}

const std::uint8_t* colourBlockOf(const std::uint8_t* block, AlphaKind kind)
{
    return kind == AlphaKind::None ? block : block + kAlphaBlockBytes;
}

std::uint32_t colourEndpoint(const std::uint8_t* colourBlock, int index)
{
    return std::uint32_t(colourBlock[2 * index]) | std::uint32_t(colourBlock[2 * index + 1]) << 8;
}

std::optional<BlockGrid> planBlockGrid(long width, long height, std::size_t blockBytes)
{
    if (width < 0 || height < 0)
    {
        return std::nullopt;
    }
    BlockGrid grid;
    grid.width = static_cast<std::size_t>(width);
    grid.height = static_cast<std::size_t>(height);
    // Bounds the pixel count first, since the rounding up to whole blocks below relies on it.
    if (!checkedImageBytes(grid.width, grid.height, 1))
    {
        return std::nullopt;
    }
    // Within the pixel cap these cannot overflow.
    grid.blocksWide = (grid.width + kBlockEdge - 1) / kBlockEdge;
    // Rounds up: a 5 × 9 image needs 2 × 3 blocks, which is 48 encoded bytes at 8 bytes a block.
    grid.blocksHigh = (grid.height + kBlockEdge - 1) / kBlockEdge;
    grid.blockBytes = blockBytes;
    const auto encodedBytes = checkedImageBytes(grid.blocksWide, grid.blocksHigh, blockBytes);
    if (!encodedBytes)
    {
        return std::nullopt;
    }
    grid.encodedBytes = *encodedBytes;
    return grid;
}

void copyVisiblePixels(const std::uint8_t* block, std::size_t bytesPerPixel, const BlockSpot& spot,
                       std::uint8_t* image, std::size_t stride)
{
    const std::size_t blockRowBytes = kBlockEdge * bytesPerPixel;
    // The spot is in pixels, so x is scaled by the pixel size and y by the stride. The caller must
    // have made sure that the image reaches the last visible row.
    std::uint8_t* target = image + spot.y * stride + spot.x * bytesPerPixel;
    for (std::size_t row = 0; row < spot.visibleHeight; ++row)
    {
        std::memcpy(target, block + row * blockRowBytes, spot.visibleWidth * bytesPerPixel);
        target += stride;
    }
}

std::uint32_t mixOneThird(std::uint32_t near, std::uint32_t far)
{
    std::uint32_t mixed = 0;
    for (int channel = 0; channel < 3; ++channel)
    {
        // Multiplying by 21 and shifting by 6 stands in for a division by 3 and comes out slightly
        // low: near 255 and far 0 give 510 × 21 >> 6 = 167, and two channels of 255 give 251. The
        // loop skips channel 3, so the result has alpha 0.
        const std::uint32_t value = (2 * channelOf(near, channel) + channelOf(far, channel)) * 21 >> 6;
        mixed |= value << (8 * channel);
    }
    return mixed;
}

void writeBlockPixels(const std::uint8_t* block, AlphaKind kind, const Palette& palette, std::uint8_t* out)
{
    // Starts as zeros so that for AlphaKind::None the addition below leaves the palette's own
    // alpha as it is.
    std::array<std::uint8_t, kBlockPixels> alpha{};
    if (kind == AlphaKind::Explicit)
    {
        decodeExplicitAlpha(block, alpha.data());
    }
    else if (kind == AlphaKind::Interpolated)
    {
        decodeInterpolatedAlpha(block, alpha.data());
    }
    // The indices follow the two 16-bit endpoints, hence the offset of 4; pixel 0 uses the lowest
    // two bits and pixel 15 the highest.
    const std::uint32_t indices = readLittle32(colourBlockOf(block, kind) + 4);
    for (std::size_t pixel = 0; pixel < kBlockPixels; ++pixel)
    {
        const std::uint32_t colour = palette[(indices >> (2 * pixel)) & 0x3];
        storeRgba(out + 4 * pixel, colour + (std::uint32_t(alpha[pixel]) << 24));
    }
}

bool decodeRgbaImage(const std::uint8_t* encoded, std::size_t encodedLength, std::uint8_t* output,
                     std::size_t outputLength, long width, long height, int flag, BlockDecoder decodeBlock)
{
    const auto kind = alphaKindFromFlag(flag);
    // A null pointer is accepted only together with a length of zero.
    if (!kind || (encoded == nullptr && encodedLength != 0) || (output == nullptr && outputLength != 0))
    {
        return false;
    }
    // The kind must be known first, because it decides whether a block takes 8 or 16 bytes.
    // Encoded bytes beyond the computed total are ignored.
    const auto grid = planBlockGrid(width, height, encodedBlockBytes(*kind));
    if (!grid || encodedLength < grid->encodedBytes)
    {
        return false;
    }
    const std::size_t stride = grid->width * 4;
    if (outputLength < stride * grid->height)
    {
        return false;
    }
    // One scratch block is reused for the whole image and is not cleared, so decodeBlock has to
    // write all 64 bytes each time or pixels of the previous block would show.
    std::array<std::uint8_t, kRgbaBlockBytes> pixels;
    forEachBlock(*grid, encoded,
                 [&](const std::uint8_t* block, const BlockSpot& spot)
                 {
                     decodeBlock(block, *kind, pixels.data());
                     copyVisiblePixels(pixels.data(), 4, spot, output, stride);
                 });
    return true;
}

} // namespace tesmo::blocks
