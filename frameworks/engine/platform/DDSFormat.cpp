/*
 * Recognises DDS files, reads their announced size and hands their S3TC levels on. readDDS checks
 * the tag and the header length, looks the FourCC up in a small table and fills a BlockLevelLayout
 * from header fields. That layout then goes either to keepBlockLevels, when the GPU takes S3TC, or
 * to decodeBlockLevels with s3tc_decode as the per-level decoder.
 */
#include "platform/DDSFormat.h"

#include "platform/BinaryFields.h"
#include "platform/BlockCompressedLevels.h"
#include "platform/S3TCDecoder.h"

#include <array>
#include <cstring>

namespace tesmo
{

namespace
{

// Offsets count from the start of the file, tag included; the height comes before the width.
constexpr std::size_t kDdsHeightOffset = 12;
constexpr std::size_t kDdsWidthOffset = 16;
constexpr std::size_t kDdsMipmapCountOffset = 28;
constexpr std::size_t kFourCCOffset = 84;

// Ties a FourCC to what both paths need: the flag for decoding, the block size for the layout and
// the texture format for keeping the levels compressed.
struct S3TCKind
{
    const char* fourCC;
    S3TCDecodeFlag flag;
    std::size_t blockBytes;
    Texture2D::PixelFormat compressedFormat;
};

constexpr std::array<S3TCKind, 3> kKinds = {{
    {"DXT1", S3TCDecodeFlag::DXT1, 8, Texture2D::PixelFormat::S3TC_DXT1},
    {"DXT3", S3TCDecodeFlag::DXT3, 16, Texture2D::PixelFormat::S3TC_DXT3},
    {"DXT5", S3TCDecodeFlag::DXT5, 16, Texture2D::PixelFormat::S3TC_DXT5},
}};

// Compares exactly four bytes, as the code in the file has no terminator; the caller must have
// checked that they exist. The pointer returned refers to the constant table and stays valid.
const S3TCKind* kindOf(const unsigned char* fourCC)
{
    for (const S3TCKind& kind : kKinds)
    {
        if (std::memcmp(fourCC, kind.fourCC, 4) == 0)
        {
            return &kind;
        }
    }
    return nullptr;
}

} // namespace

bool isDdsData(const unsigned char* bytes, std::size_t length)
{
    return bytes != nullptr && binary::hasTag(bytes, length, 0, "DDS");
}

std::optional<AnnouncedSize> ddsAnnouncedSize(const unsigned char* bytes, std::size_t length)
{
    if (!isDdsData(bytes, length) || length < kDDSHeaderSize)
        return std::nullopt;
    return AnnouncedSize{binary::readLittleEndian32(bytes + kDdsWidthOffset), binary::readLittleEndian32(bytes + kDdsHeightOffset)};
}

std::optional<DecodedImage> readDDS(const unsigned char* bytes, std::size_t length,
                                    const ImageGpuSupport& gpu)
{
    // The length test must come before any field is read, since the FourCC alone reaches up to
    // byte 88.
    if (!isDdsData(bytes, length) || length < kDDSHeaderSize)
    {
        return std::nullopt;
    }
    const S3TCKind* kind = kindOf(bytes + kFourCCOffset);
    if (kind == nullptr)
    {
        return std::nullopt;
    }
    BlockLevelLayout layout;
    layout.firstLevelOffset = kDDSHeaderSize;
    layout.width = binary::readLittleEndian32(bytes + kDdsWidthOffset);
    layout.height = binary::readLittleEndian32(bytes + kDdsHeightOffset);
    layout.levelCount = binary::readLittleEndian32(bytes + kDdsMipmapCountOffset);
    layout.blockBytes = kind->blockBytes;
    if (gpu.s3tc)
    {
        return keepBlockLevels(bytes, length, layout, kind->compressedFormat);
    }
    // Copied into a local so that the lambda can capture the flag by value.
    const S3TCDecodeFlag flag = kind->flag;
    return decodeBlockLevels(
        bytes, length, layout,
        [flag](const unsigned char* encoded, std::size_t encodedLength, unsigned char* output,
               std::size_t outputLength, int width, int height)
        { return s3tc_decode(encoded, encodedLength, output, outputLength, width, height, flag); });
}

} // namespace tesmo
