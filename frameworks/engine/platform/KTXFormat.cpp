/*
 * Turns the bytes of a KTX file holding ATC texture blocks into an image, either still compressed
 * or decoded. The header is checked first, then its internal format picks a row of a fixed table,
 * and header fields fill a layout saying where the levels lie. That layout goes to one of two
 * shared block-level routines, chosen by whether the GPU takes ATITC. Nothing is kept between
 * calls.
 */
#include "platform/KTXFormat.h"

#include "platform/ATITCDecoder.h"
#include "platform/BinaryFields.h"
#include "platform/BlockCompressedLevels.h"

#include <array>

namespace tesmo
{

namespace
{

constexpr std::size_t kInternalFormatOffset = 28;
constexpr std::size_t kKtxWidthOffset = 36;
constexpr std::size_t kKtxHeightOffset = 40;
constexpr std::size_t kKtxMipmapCountOffset = 56;
constexpr std::size_t kKeyValueLengthOffset = 60;
// Every level is preceded by its 4-byte image size, which the block count makes redundant.
constexpr std::size_t kImageSizeField = 4;

struct AtcKind
{
    unsigned internalFormat;
    ATITCDecodeFlag flag;
    std::size_t blockBytes;
    Texture2D::PixelFormat compressedFormat;
};

constexpr std::array<AtcKind, 3> kKinds = {{
    {kGLAtcRgb, ATITCDecodeFlag::ATC_RGB, 8, Texture2D::PixelFormat::ATC_RGB},
    {kGLAtcExplicitAlpha, ATITCDecodeFlag::ATC_EXPLICIT_ALPHA, 16,
     Texture2D::PixelFormat::ATC_EXPLICIT_ALPHA},
    {kGLAtcInterpolatedAlpha, ATITCDecodeFlag::ATC_INTERPOLATED_ALPHA, 16,
     Texture2D::PixelFormat::ATC_INTERPOLATED_ALPHA},
}};

// The pointer leads into the constant table, so it stays valid after the return; null means a
// format the table lacks.
const AtcKind* kindOf(unsigned internalFormat)
{
    for (const AtcKind& kind : kKinds)
    {
        if (kind.internalFormat == internalFormat)
        {
            return &kind;
        }
    }
    return nullptr;
}

} // namespace

bool isKtxData(const unsigned char* bytes, std::size_t length)
{
    return bytes != nullptr && binary::hasTag(bytes, length, 1, "KTX");
}

// The internal format is not looked at here, so a size can come back for a file that readKTX then
// refuses.
std::optional<AnnouncedSize> ktxAnnouncedSize(const unsigned char* bytes, std::size_t length)
{
    if (!isKtxData(bytes, length) || length < kKTXHeaderSize)
        return std::nullopt;
    return AnnouncedSize{binary::readLittleEndian32(bytes + kKtxWidthOffset), binary::readLittleEndian32(bytes + kKtxHeightOffset)};
}

std::optional<DecodedImage> readKTX(const unsigned char* bytes, std::size_t length,
                                    const ImageGpuSupport& gpu)
{
    if (!isKtxData(bytes, length) || length < kKTXHeaderSize)
    {
        return std::nullopt;
    }
    const AtcKind* kind = kindOf(binary::readLittleEndian32(bytes + kInternalFormatOffset));
    const std::size_t keyValueBytes = binary::readLittleEndian32(bytes + kKeyValueLengthOffset);
    // The subtraction cannot wrap, as a length under the header size has already returned.
    // Bounding the key/value length here also keeps the offset sum below from overflowing.
    if (kind == nullptr || keyValueBytes > length - kKTXHeaderSize)
    {
        return std::nullopt;
    }
    BlockLevelLayout layout;
    // With 32 bytes of key/value data the first level's blocks start at 64 + 32 + 4 = 100, just
    // past that level's own size field.
    layout.firstLevelOffset = kKTXHeaderSize + keyValueBytes + kImageSizeField;
    layout.gapBetweenLevels = kImageSizeField;
    layout.width = binary::readLittleEndian32(bytes + kKtxWidthOffset);
    layout.height = binary::readLittleEndian32(bytes + kKtxHeightOffset);
    layout.levelCount = binary::readLittleEndian32(bytes + kKtxMipmapCountOffset);
    layout.blockBytes = kind->blockBytes;
    if (gpu.atitc)
    {
        return keepBlockLevels(bytes, length, layout, kind->compressedFormat);
    }
    // Copied out so that the lambda holds the flag itself instead of a pointer to the table row.
    const ATITCDecodeFlag flag = kind->flag;
    return decodeBlockLevels(
        bytes, length, layout,
        [flag](const unsigned char* encoded, std::size_t encodedLength, unsigned char* output,
               std::size_t outputLength, int width, int height)
        { return atitc_decode(encoded, encodedLength, output, outputLength, width, height, flag); });
}

} // namespace tesmo
