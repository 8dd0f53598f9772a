/*
 * Recognises PKM files by their header and decodes their ETC1 blocks to tightly packed RGB rows.
 * The header's fields are big-endian 16-bit numbers, read straight from fixed offsets. The length
 * check in isPkmData comes before any of those reads, and both the size query and the decoder go
 * through it first.
 */
#include "platform/PKMFormat.h"

#include "platform/BinaryFields.h"
#include "platform/ImageBufferSize.h"

#include <cstring>

namespace tesmo
{

namespace
{

constexpr std::size_t kFormatOffset = 6;
constexpr std::size_t kEncodedWidthOffset = 8;
constexpr std::size_t kEncodedHeightOffset = 10;
constexpr std::size_t kPkmWidthOffset = 12;
constexpr std::size_t kPkmHeightOffset = 14;
constexpr unsigned kEtc1RgbNoMipmaps = 0;
constexpr unsigned kMaxBlockPadding = 3;
constexpr std::size_t kRgbBytes = 3;

// The first test keeps the unsigned subtraction from wrapping. A side of 5 takes encoded sizes 5
// to 8; 4 and 9 are refused.
bool encodedSideFits(unsigned encoded, unsigned side)
{
    return encoded >= side && encoded - side <= kMaxBlockPadding;
}

} // namespace

// Takes no length, so the caller must make sure that 16 bytes are there; null alone is caught.
bool etc1_pkm_is_valid(const etc1_byte* header)
{
    if (header == nullptr || std::memcmp(header, "PKM 10", 6) != 0)
    {
        return false;
    }
    return binary::readBigEndian16(header + kFormatOffset) == kEtc1RgbNoMipmaps &&
           encodedSideFits(binary::readBigEndian16(header + kEncodedWidthOffset),
                           etc1_pkm_get_width(header)) &&
           encodedSideFits(binary::readBigEndian16(header + kEncodedHeightOffset),
                           etc1_pkm_get_height(header));
}

etc1_uint32 etc1_pkm_get_width(const etc1_byte* header)
{
    return binary::readBigEndian16(header + kPkmWidthOffset);
}

etc1_uint32 etc1_pkm_get_height(const etc1_byte* header)
{
    return binary::readBigEndian16(header + kPkmHeightOffset);
}

bool isPkmData(const unsigned char* bytes, std::size_t length)
{
    return bytes != nullptr && length >= ETC_PKM_HEADER_SIZE && etc1_pkm_is_valid(bytes);
}

std::optional<AnnouncedSize> pkmAnnouncedSize(const unsigned char* bytes, std::size_t length)
{
    if (!isPkmData(bytes, length))
        return std::nullopt;
    return AnnouncedSize{etc1_pkm_get_width(bytes), etc1_pkm_get_height(bytes)};
}

std::optional<DecodedImage> readPKM(const unsigned char* bytes, std::size_t length,
                                    const ImageGpuSupport& gpu)
{
    if (!isPkmData(bytes, length) || gpu.etc)
    {
        return std::nullopt;
    }
    const etc1_uint32 width = etc1_pkm_get_width(bytes);
    const etc1_uint32 height = etc1_pkm_get_height(bytes);
    const auto pixelBytes = checkedImageBytes(width, height, kRgbBytes);
    DecodedImage image;
    // A zero side passes the header check, since encoded sizes 0 to 3 fit it, so it is refused
    // here. The byte count is tested before allocate uses it.
    if (width == 0 || height == 0 || !pixelBytes || !image.allocate(*pixelBytes))
    {
        return std::nullopt;
    }
    // The decoder refuses blocks that end before the last row.
    if (etc1_decode_image(bytes + ETC_PKM_HEADER_SIZE, length - ETC_PKM_HEADER_SIZE, image.data.get(),
                          image.length, width, height, kRgbBytes, width * kRgbBytes) != 0)
    {
        return std::nullopt;
    }
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.renderFormat = Texture2D::PixelFormat::RGB888;
    return image;
}

} // namespace tesmo
