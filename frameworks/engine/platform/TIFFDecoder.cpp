#include "platform/TIFFDecoder.h"

#include "platform/DecoderMessages.h"
#include "platform/ImageBufferSize.h"
#include "platform/TIFFStripBound.h"

#include <tiffio.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

namespace tesmo
{

namespace
{

// libtiff's own allocations for one file (strip tables, decoding buffers) stay below this.
constexpr tmsize_t kMaxLibtiffAllocation = tmsize_t(512) << 20;

TiffMemoryStream& streamOf(thandle_t handle)
{
    return *static_cast<TiffMemoryStream*>(handle);
}

tmsize_t readProc(thandle_t handle, void* out, tmsize_t count)
{
    if (count < 0)
    {
        return 0;
    }
    return static_cast<tmsize_t>(streamOf(handle).read(out, static_cast<std::size_t>(count)));
}

tmsize_t writeProc(thandle_t, void*, tmsize_t)
{
    return 0;
}

toff_t seekProc(thandle_t handle, toff_t offset, int origin)
{
    // Offsets from the position or the end come as two's complement.
    return streamOf(handle).seek(static_cast<std::int64_t>(offset), origin);
}

int closeProc(thandle_t)
{
    return 0;
}

toff_t sizeProc(thandle_t handle)
{
    return streamOf(handle).size();
}

// The bytes are already in memory: libtiff reads them in place, as it reads a mapped file. Without
// this it refuses uncompressed tiles, whose byte counts it checks against reads of its own.
// Opened for reading only, libtiff never writes through the pointer.
int mapProc(thandle_t handle, void** base, toff_t* size)
{
    *base = const_cast<unsigned char*>(streamOf(handle).bytes());
    *size = streamOf(handle).size();
    return 1;
}

void unmapProc(thandle_t, void*, toff_t) {}

struct TiffCloser
{
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

struct OptionsFreer
{
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

// libtiff's errors and warnings for one file go to its DecoderMessages; 1 keeps them from the
// process-wide handlers, which print.
int keepTiffMessage(TIFF*, void* messages, const char*, const char* format, va_list arguments)
{
    static_cast<DecoderMessages*>(messages)->addFormatted(format, arguments);
    return 1;
}

std::unique_ptr<TIFF, TiffCloser> openStream(TiffMemoryStream& stream, DecoderMessages& messages)
{
    std::unique_ptr<TIFFOpenOptions, OptionsFreer> options(TIFFOpenOptionsAlloc());
    if (!options)
    {
        return nullptr;
    }
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), kMaxLibtiffAllocation);
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), keepTiffMessage, &messages);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), keepTiffMessage, &messages);
    return std::unique_ptr<TIFF, TiffCloser>(TIFFClientOpenExt("file.tif", "r", &stream, readProc, writeProc,
                                                               seekProc, closeProc, sizeProc, mapProc,
                                                               unmapProc, options.get()));
}

// libtiff packs each pixel as red in the low byte of a native 32-bit number.
void toByteOrderRgba(unsigned char* pixels, std::size_t pixelCount)
{
    if constexpr (std::endian::native == std::endian::big)
    {
        auto* words = reinterpret_cast<std::uint32_t*>(pixels);
        for (std::size_t i = 0; i < pixelCount; ++i)
        {
            words[i] = __builtin_bswap32(words[i]);
        }
    }
    else
    {
        (void)pixels;
        (void)pixelCount;
    }
}

template<class Value>
Value fieldOr(TIFF* tiff, std::uint32_t tag, Value absent)
{
    Value value{};
    return TIFFGetField(tiff, tag, &value) == 1 ? value : absent;
}

TiffPixelLayout layoutOf(TIFF* tiff, std::uint32_t width, std::uint32_t height)
{
    TiffPixelLayout layout;
    layout.compression = fieldOr<std::uint16_t>(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    layout.width = width;
    layout.height = height;
    layout.samplesPerPixel = fieldOr<std::uint16_t>(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    layout.bitsPerSample = fieldOr<std::uint16_t>(tiff, TIFFTAG_BITSPERSAMPLE, 1);
    layout.separatePlanes = fieldOr<std::uint16_t>(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) ==
                            PLANARCONFIG_SEPARATE;
    const bool jpeg = layout.compression == COMPRESSION_JPEG || layout.compression == COMPRESSION_OJPEG;
    if (fieldOr<std::uint16_t>(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE) == PHOTOMETRIC_YCBCR && !jpeg)
    {
        // Without the tag, chroma is halved both ways.
        std::uint16_t across = 2;
        std::uint16_t down = 2;
        TIFFGetField(tiff, TIFFTAG_YCBCRSUBSAMPLING, &across, &down);
        layout.subsamplingAcross = across;
        layout.subsamplingDown = down;
    }
    return layout;
}

// Bytes of the file that the strips or tiles lie on, their counts cut to the file's end; at most
// the file's length, so that pieces sharing bytes cannot count them twice over.
std::uint64_t storedPixelBytes(TIFF* tiff, std::uint64_t fileLength)
{
    const std::uint32_t pieces = TIFFIsTiled(tiff) != 0 ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
    std::uint64_t stored = 0;
    for (std::uint32_t piece = 0; piece < pieces && stored < fileLength; ++piece)
    {
        const std::uint64_t offset = TIFFGetStrileOffset(tiff, piece);
        if (offset < fileLength)
            stored += std::min(TIFFGetStrileByteCount(tiff, piece), fileLength - offset);
    }
    return std::min(stored, fileLength);
}

// Why the picture is refused before its raster is sized from the tags; empty when its size and
// its stored bytes can make it.
std::string sizeRefusal(TIFF* tiff, std::uint32_t width, std::uint32_t height, std::uint64_t fileLength)
{
    if (!checkedImageBytes(width, height, 4))
        return pastPixelCapRefusal(width, height);
    const std::uint64_t stored = storedPixelBytes(tiff, fileLength);
    if (stored < layoutOf(tiff, width, height).leastStoredBytes())
        return tooFewPixelBytesRefusal(stored, width, height);
    return {};
}

// Where stored pixel (column, row) of a picture stored width x height appears, by the TIFF
// Orientation tag: 1 to 4 keep rows as rows (2 mirrored, 3 turned half round, 4 upside down), 5 to 8
// store the picture's columns as rows (5 top to bottom from the left, 6 from the right, 7 bottom to
// top from the right, 8 from the left).
std::pair<std::uint32_t, std::uint32_t> shownAt(std::uint16_t orientation, std::uint32_t column, std::uint32_t row,
                                                std::uint32_t width, std::uint32_t height)
{
    const std::uint32_t fromRight = width - 1 - column;
    const std::uint32_t fromBottom = height - 1 - row;
    switch (orientation)
    {
    case ORIENTATION_TOPRIGHT:
        return {fromRight, row};
    case ORIENTATION_BOTRIGHT:
        return {fromRight, fromBottom};
    case ORIENTATION_BOTLEFT:
        return {column, fromBottom};
    case ORIENTATION_LEFTTOP:
        return {row, column};
    case ORIENTATION_RIGHTTOP:
        return {fromBottom, column};
    case ORIENTATION_RIGHTBOT:
        return {fromBottom, fromRight};
    case ORIENTATION_LEFTBOT:
        return {row, fromRight};
    default:
        return {column, row};
    }
}

bool swapsSides(std::uint16_t orientation)
{
    return orientation >= ORIENTATION_LEFTTOP && orientation <= ORIENTATION_LEFTBOT;
}

// The picture as it is meant to be seen, from its pixels as stored.
bool orient(DecodedImage& image, std::uint16_t orientation)
{
    if (orientation == ORIENTATION_TOPLEFT)
        return true;
    const auto width = static_cast<std::uint32_t>(image.width);
    const auto height = static_cast<std::uint32_t>(image.height);
    const std::uint32_t shownWidth = swapsSides(orientation) ? height : width;
    DecodedImage shown;
    if (!shown.allocate(image.length))
        return false;
    const auto* stored = reinterpret_cast<const std::uint32_t*>(image.data.get());
    auto* out = reinterpret_cast<std::uint32_t*>(shown.data.get());
    for (std::uint32_t row = 0; row < height; ++row)
    {
        for (std::uint32_t column = 0; column < width; ++column)
        {
            const auto [x, y] = shownAt(orientation, column, row, width, height);
            out[std::size_t(y) * shownWidth + x] = stored[std::size_t(row) * width + column];
        }
    }
    image.data = std::move(shown.data);
    image.width = static_cast<int>(shownWidth);
    image.height = static_cast<int>(swapsSides(orientation) ? width : height);
    return true;
}

std::optional<DecodedImage> readTiff(const unsigned char* bytes, std::size_t length, DecoderMessages& messages,
                                     std::string& refusal)
{
    TiffMemoryStream stream(bytes, length);
    const auto tiff = openStream(stream, messages);
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    if (!tiff || TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width) != 1 ||
        TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height) != 1 || width == 0 || height == 0)
    {
        return std::nullopt;
    }
    refusal = sizeRefusal(tiff.get(), width, height, length);
    DecodedImage image;
    if (!refusal.empty() || !image.allocate(*checkedImageBytes(width, height, 4)))
    {
        return std::nullopt;
    }
    // Read as stored (libtiff turns only some orientations, and not alike for every kind of
    // sample), then turned here. The C allocator aligns for any type, so libtiff can write its
    // 32-bit pixels in place.
    const auto orientation = fieldOr<std::uint16_t>(tiff.get(), TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    if (TIFFReadRGBAImageOriented(tiff.get(), width, height, reinterpret_cast<std::uint32_t*>(image.data.get()),
                                  orientation, 0) != 1)
    {
        return std::nullopt;
    }
    toByteOrderRgba(image.data.get(), std::size_t(width) * height);
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    if (!orient(image, orientation))
    {
        return std::nullopt;
    }
    image.renderFormat = Texture2D::PixelFormat::RGBA8888;
    image.premultiplied = true;
    return image;
}

} // namespace

std::size_t TiffMemoryStream::read(void* out, std::size_t count)
{
    if (count > _size - _position)
    {
        return 0;
    }
    std::memcpy(out, _bytes + _position, count);
    _position += count;
    return count;
}

std::uint64_t TiffMemoryStream::seek(std::int64_t offset, int origin)
{
    std::size_t base = 0;
    if (origin == SEEK_CUR)
    {
        base = _position;
    }
    else if (origin == SEEK_END)
    {
        base = _size;
    }
    // The target base + offset must lie within 0 … size.
    const bool fits = offset < 0 ? std::uint64_t(-(offset + 1)) < base
                                 : std::uint64_t(offset) <= std::uint64_t(_size - base);
    if (!fits)
    {
        return kSeekFailed;
    }
    _position = offset < 0 ? base - std::size_t(-(offset + 1)) - 1 : base + std::size_t(offset);
    return _position;
}

std::optional<DecodedImage> decodeTiff(const unsigned char* bytes, std::size_t length, std::string* failure)
{
    if (bytes == nullptr || length == 0)
    {
        return std::nullopt;
    }
    DecoderMessages messages("libtiff");
    std::string refusal;
    std::optional<DecodedImage> image = readTiff(bytes, length, messages, refusal);
    if (image)
        image->warnings = messages.text();
    else if (failure != nullptr)
        *failure = refusal.empty() ? messages.text() : std::move(refusal);
    return image;
}

} // namespace tesmo
