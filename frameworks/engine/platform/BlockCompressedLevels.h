#pragma once

#include "platform/DecodedImage.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

// The mipmap chains of DDS and KTX files: levels of 4 × 4 blocks, largest first, either kept
// compressed for the GPU or decoded to RGBA8888 level by level.
namespace tesmo
{

// Where a file keeps its levels.
struct BlockLevelLayout
{
    std::size_t firstLevelOffset = 0;
    // Bytes between the end of one level and the start of the next.
    std::size_t gapBetweenLevels = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // Levels the header declares; 0 counts as 1. The chain also ends when both sides reach 0.
    std::uint32_t levelCount = 0;
    std::size_t blockBytes = 0;
};

// One level of the chain inside the file.
struct BlockLevel
{
    std::size_t offset = 0;
    std::size_t bytes = 0;
    std::size_t width = 0;
    std::size_t height = 0;
};

// The levels of a layout; nothing when a side is 0 or above the pixel cap, a level lies past the
// end of the data, or the chain has more than kMaxMipmapLevels levels.
std::optional<std::vector<BlockLevel>> planBlockLevels(std::size_t length, const BlockLevelLayout& layout);

// One copy of the compressed levels, each recorded in place.
std::optional<DecodedImage> keepBlockLevels(const unsigned char* bytes, std::size_t length,
                                            const BlockLevelLayout& layout, Texture2D::PixelFormat format);

// Decodes one level into width × height RGBA8888 pixels; false when the blocks are refused.
using BlockLevelDecoder =
    std::function<bool(const unsigned char* encoded, std::size_t encodedLength, unsigned char* output,
                       std::size_t outputLength, int width, int height)>;

// Every level decoded to RGBA8888, one after another in one buffer.
std::optional<DecodedImage> decodeBlockLevels(const unsigned char* bytes, std::size_t length,
                                              const BlockLevelLayout& layout,
                                              const BlockLevelDecoder& decode);

} // namespace tesmo
