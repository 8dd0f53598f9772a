#include "platform/TIFFDecoder.h"

#include "platform/DecoderMessages.h"
#include "platform/ImageBufferSize.h"

#include <tiffio.h>

#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>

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

int mapProc(thandle_t, void**, toff_t*)
{
    return 0;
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

std::optional<DecodedImage> readTiff(const unsigned char* bytes, std::size_t length,
                                     DecoderMessages& messages)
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
    const auto pixelBytes = checkedImageBytes(width, height, 4);
    DecodedImage image;
    if (!pixelBytes || !image.allocate(*pixelBytes))
    {
        return std::nullopt;
    }
    // The C allocator aligns for any type, so libtiff can write its 32-bit pixels in place.
    if (TIFFReadRGBAImageOriented(tiff.get(), width, height,
                                  reinterpret_cast<std::uint32_t*>(image.data.get()), ORIENTATION_TOPLEFT,
                                  0) != 1)
    {
        return std::nullopt;
    }
    toByteOrderRgba(image.data.get(), std::size_t(width) * height);
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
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
    std::optional<DecodedImage> image = readTiff(bytes, length, messages);
    if (image)
        image->warnings = messages.text();
    else if (failure != nullptr)
        *failure = messages.text();
    return image;
}

} // namespace tesmo
