/*
 * Turns the block-compressed mipmap chain of a file into one DecodedImage. planBlockLevels first
 * checks the whole layout against the data's length and lists where each level lies; the other two
 * functions read the data only after it succeeds. keepBlockLevels then copies the compressed bytes
 * as they are, while decodeBlockLevels runs the given decoder on each level. A failure gives no
 * image at all, not a shortened chain.
 */
#include "platform/BlockCompressedLevels.h"

#include "platform/ImageBufferSize.h"

#include <algorithm>
#include <cstring>

namespace tesmo
{

namespace
{

constexpr std::size_t kBlockEdge = 4;
constexpr std::size_t kRgbaBytes = 4;

std::size_t blocksAlong(std::size_t side)
{
    // Rounds up, since a partly covered block is stored whole: side 5 takes two blocks, sides 1 to
    // 4 take one.
    return (side + kBlockEdge - 1) / kBlockEdge;
}

DecodedImage describe(const BlockLevelLayout& layout, Texture2D::PixelFormat format)
{
    DecodedImage image;
    image.width = static_cast<int>(layout.width);
    image.height = static_cast<int>(layout.height);
    image.renderFormat = format;
    return image;
}

} // namespace

std::optional<std::vector<BlockLevel>> planBlockLevels(std::size_t length, const BlockLevelLayout& layout)
{
    // A block size of 0 would make each level empty and let it pass the length checks below.
    if (layout.width == 0 || layout.height == 0 || layout.blockBytes == 0 ||
        !checkedImageBytes(layout.width, layout.height, kRgbaBytes))
    {
        return std::nullopt;
    }
    const std::uint32_t count = std::max<std::uint32_t>(layout.levelCount, 1);
    std::vector<BlockLevel> levels;
    std::size_t offset = layout.firstLevelOffset;
    std::size_t width = layout.width;
    std::size_t height = layout.height;
    // The chain goes on until both sides are 0, the shorter one being held at 1: 8 × 2 gives 8 ×
    // 2, 4 × 1, 2 × 1 and 1 × 1.
    for (std::uint32_t level = 0; level < count && (width > 0 || height > 0); ++level)
    {
        BlockLevel next{offset, 0, std::max<std::size_t>(width, 1), std::max<std::size_t>(height, 1)};
        // Within the pixel cap, so the product cannot overflow.
        next.bytes = blocksAlong(next.width) * blocksAlong(next.height) * layout.blockBytes;
        // offset is compared first, so length - offset cannot wrap below zero. A chain longer than
        // kMaxMipmapLevels is refused, not cut.
        if (levels.size() == kMaxMipmapLevels || offset > length || next.bytes > length - offset)
        {
            return std::nullopt;
        }
        levels.push_back(next);
        // offset + bytes is at most length; a gap past the end is caught by the next level's check.
        offset += std::min(next.bytes + layout.gapBetweenLevels, length - offset);
        width /= 2;
        height /= 2;
    }
    return levels;
}

std::optional<DecodedImage> keepBlockLevels(const unsigned char* bytes, std::size_t length,
                                            const BlockLevelLayout& layout, Texture2D::PixelFormat format)
{
    const auto levels = planBlockLevels(length, layout);
    if (!levels)
    {
        return std::nullopt;
    }
    // An accepted plan has at least one level, because count is at least 1 and both sides start
    // above 0, so front and back exist.
    const std::size_t start = levels->front().offset;
    const std::size_t end = levels->back().offset + levels->back().bytes;
    DecodedImage image = describe(layout, format);
    if (!image.allocate(end - start))
    {
        return std::nullopt;
    }
    std::memcpy(image.data.get(), bytes + start, end - start);
    for (const BlockLevel& level : *levels)
    {
        // The copy includes the gaps between levels, so moving each offset by start is enough.
        // With levels at 128 and 196 in the file, they lie at 0 and 68 in the image.
        image.levels.push_back({level.offset - start, level.bytes});
    }
    return image;
}

std::optional<DecodedImage> decodeBlockLevels(const unsigned char* bytes, std::size_t length,
                                              const BlockLevelLayout& layout, const BlockLevelDecoder& decode)
{
    const auto levels = planBlockLevels(length, layout);
    if (!levels)
    {
        return std::nullopt;
    }
    std::size_t total = 0;
    for (const BlockLevel& level : *levels)
    {
        // Counts real pixels, not whole blocks: a 2 × 2 level takes 16 bytes, although its block
        // covers 4 × 4.
        total += level.width * level.height * kRgbaBytes;
    }
    DecodedImage image = describe(layout, Texture2D::PixelFormat::RGBA8888);
    if (!image.allocate(total))
    {
        return std::nullopt;
    }
    std::size_t written = 0;
    for (const BlockLevel& level : *levels)
    {
        const std::size_t pixelBytes = level.width * level.height * kRgbaBytes;
        // One refused level drops the whole image, the levels already decoded included.
        if (!decode(bytes + level.offset, level.bytes, image.data.get() + written, pixelBytes,
                    static_cast<int>(level.width), static_cast<int>(level.height)))
        {
            return std::nullopt;
        }
        // Decoded levels follow each other without gaps, so offsets come from written and not from
        // the file.
        image.levels.push_back({written, pixelBytes});
        written += pixelBytes;
    }
    return image;
}

} // namespace tesmo
