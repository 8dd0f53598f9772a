/*
 * Turns the bytes of version-2 and version-3 PVR texture files into a DecodedImage whose levels
 * keep the file's own pixel layout. Each reader checks its magic, maps the layout code through a
 * table and lets acceptLayout hold the format and size against the GPU and the pixel cap. It then
 * walks the mipmap chain with addLevel, which only measures; takeLevels copies the pixels once,
 * after the whole chain is known to fit. A failure at any step gives nothing, so no partly filled
 * picture comes out.
 */
#include "platform/PVRFormat.h"

#include "core/Utils.h"
#include "platform/BinaryFields.h"
#include "platform/ImageBufferSize.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace tesmo
{

namespace
{

using Format = Texture2D::PixelFormat;

// A code without a row here is refused; of the enumerators only RGB555 has none. The array size
// must match the number of rows, since a larger one would leave zero-filled pairs and code 0 would
// then match one of them.
constexpr std::array<std::pair<PVR2TexturePixelFormat, Format>, 11> kPVR2Formats = {{
    {PVR2TexturePixelFormat::RGBA4444, Format::RGBA4444},
    {PVR2TexturePixelFormat::RGBA5551, Format::RGB5A1},
    {PVR2TexturePixelFormat::RGBA8888, Format::RGBA8888},
    {PVR2TexturePixelFormat::RGB565, Format::RGB565},
    {PVR2TexturePixelFormat::RGB888, Format::RGB888},
    {PVR2TexturePixelFormat::I8, Format::I8},
    {PVR2TexturePixelFormat::AI88, Format::AI88},
    {PVR2TexturePixelFormat::PVRTC2BPP_RGBA, Format::PVRTC2A},
    {PVR2TexturePixelFormat::PVRTC4BPP_RGBA, Format::PVRTC4A},
    {PVR2TexturePixelFormat::BGRA8888, Format::BGRA8888},
    {PVR2TexturePixelFormat::A8, Format::A8},
}};

// Unlike version 2, PVRTC layouts without alpha have codes of their own and map to formats of
// their own. L8 and LA88 become I8 and AI88.
constexpr std::array<std::pair<PVR3TexturePixelFormat, Format>, 13> kPVR3Formats = {{
    {PVR3TexturePixelFormat::BGRA8888, Format::BGRA8888},
    {PVR3TexturePixelFormat::RGBA8888, Format::RGBA8888},
    {PVR3TexturePixelFormat::RGBA4444, Format::RGBA4444},
    {PVR3TexturePixelFormat::RGBA5551, Format::RGB5A1},
    {PVR3TexturePixelFormat::RGB565, Format::RGB565},
    {PVR3TexturePixelFormat::RGB888, Format::RGB888},
    {PVR3TexturePixelFormat::A8, Format::A8},
    {PVR3TexturePixelFormat::L8, Format::I8},
    {PVR3TexturePixelFormat::LA88, Format::AI88},
    {PVR3TexturePixelFormat::PVRTC2BPP_RGB, Format::PVRTC2},
    {PVR3TexturePixelFormat::PVRTC2BPP_RGBA, Format::PVRTC2A},
    {PVR3TexturePixelFormat::PVRTC4BPP_RGB, Format::PVRTC4},
    {PVR3TexturePixelFormat::PVRTC4BPP_RGBA, Format::PVRTC4A},
}};

// Goes through the rows in order, so the first match wins; nothing when no row has the key.
template<typename Key, std::size_t N>
std::optional<Format> lookUp(const std::array<std::pair<Key, Format>, N>& table, Key key)
{
    for (const auto& [code, format] : table)
    {
        if (code == key)
        {
            return format;
        }
    }
    return std::nullopt;
}

constexpr std::size_t kV2TagOffset = 44;
// Height comes before width in both header versions.
constexpr std::size_t kV2HeightOffset = 4;
constexpr std::size_t kV2WidthOffset = 8;
constexpr std::size_t kV2FlagsOffset = 16;
constexpr std::size_t kV2DataLengthOffset = 20;
// The flag bits above the low byte are not part of the layout code and have to be masked off
// before the lookup.
constexpr std::uint32_t kV2FormatMask = 0xFF;

constexpr std::array<unsigned char, 4> kV3Magic = {0x50, 0x56, 0x52, 0x03};
constexpr std::size_t kV3FlagsOffset = 4;
constexpr std::size_t kV3PixelFormatOffset = 8;
constexpr std::size_t kV3HeightOffset = 24;
constexpr std::size_t kV3WidthOffset = 28;
constexpr std::size_t kV3MipmapCountOffset = 44;
// This field ends at byte 48 + 4 = 52, exactly kPVRHeaderSize, so the one length check against
// that size covers every header read.
constexpr std::size_t kV3MetadataLengthOffset = 48;
constexpr std::uint32_t kV3PremultipliedFlag = 2;

// How a layout groups pixels: PVRTC into 4 × 4 or 8 × 4 blocks, every level at least 2 × 2
// blocks; everything else pixel by pixel.
struct BlockShape
{
    std::size_t blockWidth = 1;
    std::size_t blockHeight = 1;
    std::size_t minimumBlocks = 1;
};

// Formats outside PVRTC get the 1 × 1 defaults, with which levelBytes comes down to width × height
// × bits / 8.
BlockShape blockShapeOf(Format format)
{
    switch (format)
    {
    case Format::PVRTC4:
    case Format::PVRTC4A:
        return {4, 4, 2};
    case Format::PVRTC2:
    case Format::PVRTC2A:
        return {8, 4, 2};
    default:
        return {};
    }
}

bool isPowerOfTwo(std::uint32_t side)
{
    // The bound is tested first because ccNextPOT works on int and a power of two above 1 << 30
    // does not fit one. A side of 0 is turned down by acceptLayout, whatever comes out here.
    return side <= (1u << 30) && ccNextPOT(static_cast<int>(side)) == static_cast<int>(side);
}

bool isPvrtc(Format format)
{
    // Relies on PVRTC being the only shape with a minimum above 1; another format given such a
    // minimum would also be tied to gpu.pvrtc.
    return blockShapeOf(format).minimumBlocks > 1;
}

// Everything but the levels: what the header says.
struct Layout
{
    Format format = Format::NONE;
    std::size_t width = 0;
    std::size_t height = 0;
    std::size_t bitsPerPixel = 0;
};

// Counts whole blocks and raises each side to the minimum. At 4 bits per pixel a 4 × 4 PVRTC4
// level is 1 × 1 block, raised to 2 × 2, so it takes 2 × 2 × 4 × 4 × 4 / 8 = 32 bytes.
std::size_t levelBytes(const Layout& layout, std::size_t width, std::size_t height)
{
    const BlockShape shape = blockShapeOf(layout.format);
    const std::size_t across = std::max(width / shape.blockWidth, shape.minimumBlocks);
    const std::size_t down = std::max(height / shape.blockHeight, shape.minimumBlocks);
    // Both sides are within the pixel cap, so this cannot overflow.
    return across * down * shape.blockWidth * shape.blockHeight * layout.bitsPerPixel / 8;
}

// Checks what the GPU must take and the picture's size, and completes the layout.
std::optional<Layout> acceptLayout(std::optional<Format> format, std::uint32_t width, std::uint32_t height,
                                   const ImageGpuSupport& gpu)
{
    // The pixels go out in the file's layout without conversion, so a layout the GPU cannot take
    // has to be refused here.
    if (!format || (isPvrtc(*format) && !gpu.pvrtc) || (*format == Format::BGRA8888 && !gpu.bgra8888))
    {
        return std::nullopt;
    }
    const int bitsPerPixel = Texture2D::getBitsPerPixelForFormat(*format);
    // One byte per pixel makes checkedImageBytes a test of the pixel cap alone, which levelBytes
    // depends on.
    if (bitsPerPixel <= 0 || width == 0 || height == 0 || !checkedImageBytes(width, height, 1))
    {
        return std::nullopt;
    }
    return Layout{*format, width, height, static_cast<std::size_t>(bitsPerPixel)};
}

// The levels found so far; walked is the sum of their bytes and therefore also the offset of the
// next level.
struct LevelWalk
{
    std::vector<LevelSpan> levels;
    std::size_t walked = 0;
};

// Records one more level of the walk; false when it is cut short by limit or would be one level
// too many.
bool addLevel(LevelWalk& walk, const Layout& layout, std::size_t width, std::size_t height, std::size_t limit)
{
    const std::size_t bytes = levelBytes(layout, width, height);
    // Since walked never exceeds limit, the subtraction cannot wrap, whereas adding bytes to
    // walked before comparing might.
    if (walk.levels.size() == kMaxMipmapLevels || bytes > limit - walk.walked)
    {
        return false;
    }
    // Offsets count from the first level, not from the start of the file, which matches the buffer
    // takeLevels fills.
    walk.levels.push_back({walk.walked, bytes});
    walk.walked += bytes;
    return true;
}

// Rounds down but never below 1, so a narrow picture goes on shrinking along its longer side: 8 ×
// 2, 4 × 1, 2 × 1, 1 × 1.
std::size_t halved(std::size_t side)
{
    return std::max<std::size_t>(side / 2, 1);
}

// One copy of the walked level bytes, levels pointing into it.
std::optional<DecodedImage> takeLevels(const unsigned char* levelData, const Layout& layout, LevelWalk walk)
{
    DecodedImage image;
    // The walk is empty when a version-2 file has no level data; that counts as a failure, not as
    // an empty picture.
    if (walk.levels.empty() || !image.allocate(walk.walked))
    {
        return std::nullopt;
    }
    // addLevel has kept walked within the bytes that follow levelData, so the copy stays inside
    // the file.
    std::memcpy(image.data.get(), levelData, walk.walked);
    image.width = static_cast<int>(layout.width);
    image.height = static_cast<int>(layout.height);
    image.renderFormat = layout.format;
    image.levels = std::move(walk.levels);
    return image;
}

} // namespace

std::optional<Texture2D::PixelFormat> pvr2RenderFormat(std::uint32_t code)
{
    // The enum has a fixed underlying type, so casting an arbitrary header value is well defined;
    // an unknown one just finds no row.
    return lookUp(kPVR2Formats, static_cast<PVR2TexturePixelFormat>(code));
}

std::optional<Texture2D::PixelFormat> pvr3RenderFormat(std::uint64_t pixelFormat)
{
    return lookUp(kPVR3Formats, static_cast<PVR3TexturePixelFormat>(pixelFormat));
}

bool isPvrData(const unsigned char* bytes, std::size_t length)
{
    if (bytes == nullptr || length < kPVRHeaderSize)
    {
        return false;
    }
    return binary::hasTag(bytes, length, kV2TagOffset, "PVR!") ||
           std::memcmp(bytes, kV3Magic.data(), kV3Magic.size()) == 0;
}

std::optional<AnnouncedSize> pvrAnnouncedSize(const unsigned char* bytes, std::size_t length)
{
    if (!isPvrData(bytes, length))
        return std::nullopt;
    if (binary::hasTag(bytes, length, kV2TagOffset, "PVR!"))
        return AnnouncedSize{binary::readLittleEndian32(bytes + kV2WidthOffset),
                             binary::readLittleEndian32(bytes + kV2HeightOffset)};
    // isPvrData has accepted the bytes and the version-2 tag is absent, so this is a version-3
    // header.
    return AnnouncedSize{binary::readLittleEndian32(bytes + kV3WidthOffset),
                         binary::readLittleEndian32(bytes + kV3HeightOffset)};
}

std::optional<DecodedImage> readPVRv2(const unsigned char* bytes, std::size_t length,
                                      const ImageGpuSupport& gpu)
{
    if (bytes == nullptr || length < kPVRHeaderSize || !binary::hasTag(bytes, length, kV2TagOffset, "PVR!"))
    {
        return std::nullopt;
    }
    const std::uint32_t width = binary::readLittleEndian32(bytes + kV2WidthOffset);
    const std::uint32_t height = binary::readLittleEndian32(bytes + kV2HeightOffset);
    if (!gpu.npot && !(isPowerOfTwo(width) && isPowerOfTwo(height)))
    {
        return std::nullopt;
    }
    const std::uint32_t code = binary::readLittleEndian32(bytes + kV2FlagsOffset) & kV2FormatMask;
    const auto layout = acceptLayout(pvr2RenderFormat(code), width, height, gpu);
    if (!layout)
    {
        return std::nullopt;
    }
    // The levels run until the header's data length or the file ends, whichever comes first,
    // and stop at 1 × 1; a level cut short means a damaged file.
    const std::size_t limit = std::min<std::size_t>(binary::readLittleEndian32(bytes + kV2DataLengthOffset),
                                                    length - kPVRHeaderSize);
    LevelWalk walk;
    std::size_t levelWidth = layout->width;
    std::size_t levelHeight = layout->height;
    // For a 4 × 4 RGBA8888 picture the levels take 64, 16 and 4 bytes. A limit of 84 gives three
    // levels and 64 gives one; 70 fails, as the second level needs 16 bytes and finds 6.
    while (walk.walked < limit)
    {
        if (!addLevel(walk, *layout, levelWidth, levelHeight, limit))
        {
            return std::nullopt;
        }
        // halved leaves 1 × 1 unchanged, so without this stop any bytes left over would be taken
        // for further 1 × 1 levels.
        if (levelWidth == 1 && levelHeight == 1)
        {
            break;
        }
        levelWidth = halved(levelWidth);
        levelHeight = halved(levelHeight);
    }
    auto image = takeLevels(bytes + kPVRHeaderSize, *layout, std::move(walk));
    if (image)
    {
        image->premultipliedKnown = false;
    }
    return image;
}

std::optional<DecodedImage> readPVRv3(const unsigned char* bytes, std::size_t length,
                                      const ImageGpuSupport& gpu)
{
    if (bytes == nullptr || length < kPVRHeaderSize ||
        std::memcmp(bytes, kV3Magic.data(), kV3Magic.size()) != 0)
    {
        return std::nullopt;
    }
    const auto layout =
        acceptLayout(pvr3RenderFormat(binary::readLittleEndian64(bytes + kV3PixelFormatOffset)),
                     binary::readLittleEndian32(bytes + kV3WidthOffset),
                     binary::readLittleEndian32(bytes + kV3HeightOffset), gpu);
    const std::size_t metadata = binary::readLittleEndian32(bytes + kV3MetadataLengthOffset);
    // Comparing with the bytes after the header keeps levelStart within the file, so length -
    // levelStart below cannot wrap.
    if (!layout || metadata > length - kPVRHeaderSize)
    {
        return std::nullopt;
    }
    const std::size_t levelStart = kPVRHeaderSize + metadata;
    const std::uint32_t count =
        std::max<std::uint32_t>(binary::readLittleEndian32(bytes + kV3MipmapCountOffset), 1);
    if (count > kMaxMipmapLevels)
    {
        return std::nullopt;
    }
    LevelWalk walk;
    std::size_t levelWidth = layout->width;
    std::size_t levelHeight = layout->height;
    for (std::uint32_t level = 0; level < count; ++level)
    {
        // The header's count alone decides how many levels are read: one that does not fit fails
        // the whole file, and bytes after the last are ignored.
        if (!addLevel(walk, *layout, levelWidth, levelHeight, length - levelStart))
        {
            return std::nullopt;
        }
        levelWidth = halved(levelWidth);
        levelHeight = halved(levelHeight);
    }
    auto image = takeLevels(bytes + levelStart, *layout, std::move(walk));
    if (image)
    {
        image->premultiplied =
            (binary::readLittleEndian32(bytes + kV3FlagsOffset) & kV3PremultipliedFlag) != 0;
    }
    return image;
}

} // namespace tesmo
