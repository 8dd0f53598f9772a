#include "platform/PNGCodec.h"

#include "core/LogText.h"
#include "platform/BinaryFields.h"
#include "platform/DecoderMessages.h"
#include "platform/ImageBufferSize.h"
#include "platform/PixelConversions.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace tesmo
{

namespace
{

using Format = Texture2D::PixelFormat;

constexpr std::size_t kSignatureBytes = 8;
// A chunk is its 4-byte length, its 4-byte type, the data, and a 4-byte checksum.
constexpr std::size_t kChunkHeadBytes = 8;
constexpr std::size_t kChecksumBytes = 4;
// libpng allocates a chunk's data whole before it reads it; the engine reads no chunk bigger than
// a palette, and pixel data is streamed, so this only bounds chunks it skips.
constexpr png_alloc_size_t kMaxChunkAllocation = png_alloc_size_t(8) << 20;
// Ancillary chunks libpng may keep at once (texts, unknown chunks); the engine keeps none.
constexpr png_uint_32 kMaxCachedChunks = 128;
// Where the bit depth and colour type follow the width and height in the header chunk.
constexpr std::size_t kBitDepthOffset = kSignatureBytes + 8 + 8;
// Either side alone may reach the pixel cap; the product is checked before libpng reads the header.
constexpr png_uint_32 kMaxSide = png_uint_32(kMaxImagePixels);

struct MemorySource
{
    const unsigned char* bytes = nullptr;
    std::size_t size = 0;
    std::size_t offset = 0;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t count)
{
    auto* source = static_cast<MemorySource*>(png_get_io_ptr(png));
    if (count > source->size - source->offset)
    {
        png_error(png, "pngReaderCallback failed");
    }
    std::memcpy(out, source->bytes + source->offset, count);
    source->offset += count;
}

// libpng's messages go to the DecoderMessages its error pointer names, never to its own output.
void keepPngWarning(png_structp png, png_const_charp message)
{
    static_cast<DecoderMessages*>(png_get_error_ptr(png))->add(message);
}

// libpng's error path stays as it was: after the message it jumps back to the setjmp.
[[noreturn]] void keepPngErrorAndJump(png_structp png, png_const_charp message)
{
    keepPngWarning(png, message);
    png_longjmp(png, 1);
}

// What walking the chunk list over the bytes finds: the first chunk whose length field reaches past
// the bytes there, as a refusal (libpng would allocate such a chunk whole before it finds the
// bytes missing), and how many bytes of pixel data the chunks before it hold.
struct ChunkWalk
{
    std::string refusal;
    std::uint64_t pixelDataBytes = 0;
};

ChunkWalk walkChunks(const unsigned char* bytes, std::size_t length)
{
    ChunkWalk walk;
    std::size_t offset = kSignatureBytes;
    while (length - offset >= kChunkHeadBytes && !binary::hasTag(bytes, length, offset + 4, "IEND"))
    {
        const std::uint32_t declared = binary::readBigEndian32(bytes + offset);
        const std::size_t left = length - offset - kChunkHeadBytes;
        const std::size_t room = left >= kChecksumBytes ? left - kChecksumBytes : 0;
        if (declared > room)
        {
            const std::string type =
                printableLogText({reinterpret_cast<const char*>(bytes) + offset + 4, 4}, 4);
            char text[160];
            std::snprintf(text, sizeof text,
                          "has a \"%s\" chunk at byte %zu declaring %u bytes, past the %zu left",
                          type.c_str(), offset, declared, room);
            walk.refusal = text;
            return walk;
        }
        // A checksum cut short is libpng's to report.
        if (left < kChecksumBytes)
            break;
        if (binary::hasTag(bytes, length, offset + 4, "IDAT"))
            walk.pixelDataBytes += declared;
        offset += kChunkHeadBytes + declared + kChecksumBytes;
    }
    return walk;
}

// The fewest bytes of pixels the header's size, depth and colour type need, before filtering
// and compression; 0 for a colour type libpng refuses anyway. Every row starts on a byte, so a
// row of pixels smaller than a byte takes its last byte whole (an interlaced file's passes split
// each row into pieces that do the same, never into fewer bytes).
std::uint64_t leastPixelBytes(const unsigned char* header, std::uint32_t width, std::uint32_t height)
{
    static constexpr int kChannels[] = {1, 0, 3, 1, 2, 0, 4};
    const unsigned bitDepth = header[0];
    const unsigned colourType = header[1];
    const int channels = colourType < std::size(kChannels) ? kChannels[colourType] : 0;
    const std::uint64_t rowBits = std::uint64_t(width) * bitDepth * unsigned(channels);
    return (rowBits + 7) / 8 * height;
}

// Everything a decode touches lives here, outside the frame that calls setjmp, so that a libpng
// error jumping back skips no destructor and finds every pointer as it was last set.
struct PngReader
{
    DecoderMessages messages{"libpng"};
    png_structp png = nullptr;
    png_infop info = nullptr;
    MemorySource source;
    DecodedImage image;
    std::vector<png_bytep> rows;
    // Why the file was refused, when a bound refused it.
    std::string failure;

    PngReader() = default;
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;
    ~PngReader() { png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr); }
};

Format formatOfColourType(int colourType)
{
    switch (colourType)
    {
    case PNG_COLOR_TYPE_GRAY:
        return Format::I8;
    case PNG_COLOR_TYPE_RGB:
        return Format::RGB888;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return Format::AI88;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return Format::RGBA8888;
    default:
        return Format::NONE;
    }
}

// Premultiplies each RGBA row while libpng still holds it in cache (for interlaced files, each
// pass's pixels once).
void premultiplyRow(png_structp, png_row_infop row, png_bytep data)
{
    if (row->color_type == PNG_COLOR_TYPE_RGB_ALPHA && row->bit_depth == 8)
    {
        premultiplyRgba(data, row->width);
    }
}

// Asks libpng for 8-bit grey, grey-alpha, RGB or RGBA rows, RGBA premultiplied.
void requestEightBitChannels(png_structp png, png_infop info)
{
    const int colourType = png_get_color_type(png, info);
    int bitDepth = png_get_bit_depth(png, info);
    if (colourType == PNG_COLOR_TYPE_PALETTE)
    {
        png_set_palette_to_rgb(png);
    }
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
    {
        png_set_expand_gray_1_2_4_to_8(png);
        bitDepth = 8;
    }
    if (png_get_valid(png, info, PNG_INFO_tRNS) != 0)
    {
        png_set_tRNS_to_alpha(png);
    }
    if (bitDepth == 16)
    {
        png_set_strip_16(png);
    }
    else if (bitDepth < 8)
    {
        png_set_packing(png);
    }
    png_set_interlace_handling(png);
    png_set_read_user_transform_fn(png, premultiplyRow);
    png_read_update_info(png, info);
}

// Sizes the pixel buffer and the row pointers; false for a picture above the cap.
bool prepareRows(PngReader& reader)
{
    const png_uint_32 width = png_get_image_width(reader.png, reader.info);
    const png_uint_32 height = png_get_image_height(reader.png, reader.info);
    const std::size_t rowBytes = png_get_rowbytes(reader.png, reader.info);
    const Format format = formatOfColourType(png_get_color_type(reader.png, reader.info));
    std::size_t total = 0;
    if (format == Format::NONE || !checkedImageBytes(width, height, 4) ||
        __builtin_mul_overflow(rowBytes, std::size_t(height), &total) || !reader.image.allocate(total))
    {
        return false;
    }
    reader.image.width = static_cast<int>(width);
    reader.image.height = static_cast<int>(height);
    reader.image.renderFormat = format;
    reader.image.premultiplied = format == Format::RGBA8888;
    reader.rows.resize(height);
    for (std::size_t row = 0; row < height; ++row)
    {
        reader.rows[row] = reader.image.data.get() + row * rowBytes;
    }
    return true;
}

// Bounds what libpng may allocate for a file before it has read the bytes behind it.
void limitChunks(png_structp png)
{
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_set_chunk_cache_max(png, kMaxCachedChunks);
    png_set_chunk_malloc_max(png, kMaxChunkAllocation);
    // Texts, profiles and the like are skipped unread: only the header, palette, transparency
    // and pixels make the picture.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
}

// The libpng calls; no object with a destructor may live in this frame.
bool readPng(PngReader& reader)
{
    if (setjmp(png_jmpbuf(reader.png)))
    {
        return false;
    }
    png_set_read_fn(reader.png, &reader.source, readFromMemory);
    limitChunks(reader.png);
    png_read_info(reader.png, reader.info);
    requestEightBitChannels(reader.png, reader.info);
    if (!prepareRows(reader))
    {
        return false;
    }
    png_read_image(reader.png, reader.rows.data());
    png_read_end(reader.png, nullptr);
    return true;
}

// A growing output buffer for libpng's write callback.
struct MemorySink
{
    MallocBytes data;
    std::size_t size = 0;
    std::size_t capacity = 0;
};

void writeToMemory(png_structp png, png_bytep bytes, png_size_t count)
{
    auto* sink = static_cast<MemorySink*>(png_get_io_ptr(png));
    if (count > sink->capacity - sink->size)
    {
        std::size_t capacity = sink->capacity == 0 ? 4096 : sink->capacity;
        while (capacity - sink->size < count)
        {
            if (__builtin_mul_overflow(capacity, std::size_t(2), &capacity))
            {
                png_error(png, "PNG output too large");
            }
        }
        auto* grown = static_cast<unsigned char*>(std::realloc(sink->data.get(), capacity));
        if (grown == nullptr)
        {
            png_error(png, "out of memory for PNG output");
        }
        (void)sink->data.release();
        sink->data.reset(grown);
        sink->capacity = capacity;
    }
    std::memcpy(sink->data.get() + sink->size, bytes, count);
    sink->size += count;
}

void flushNothing(png_structp) {}

struct PngWriter
{
    // Only a failed allocation or an oversized output fails a write; the caller hears false.
    DecoderMessages messages{"libpng"};
    png_structp png = nullptr;
    png_infop info = nullptr;
    MemorySink sink;
    std::vector<png_bytep> rows;

    PngWriter() = default;
    PngWriter(const PngWriter&) = delete;
    PngWriter& operator=(const PngWriter&) = delete;
    ~PngWriter() { png_destroy_write_struct(&png, info != nullptr ? &info : nullptr); }
};

bool writePng(PngWriter& writer, int width, int height, bool withAlpha)
{
    if (setjmp(png_jmpbuf(writer.png)))
    {
        return false;
    }
    png_set_write_fn(writer.png, &writer.sink, writeToMemory, flushNothing);
    png_set_IHDR(writer.png, writer.info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                 8, withAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(writer.png, writer.info);
    png_write_image(writer.png, writer.rows.data());
    png_write_end(writer.png, nullptr);
    return true;
}

} // namespace

std::optional<AnnouncedSize> pngAnnouncedSize(const unsigned char* bytes, std::size_t length)
{
    // The signature, then the header chunk's length and type, then its width and height.
    constexpr std::size_t kTypeOffset = kSignatureBytes + 4;
    constexpr std::size_t kWidthOffset = kTypeOffset + 4;
    if (bytes == nullptr || length < kWidthOffset + 8 || png_sig_cmp(bytes, 0, kSignatureBytes) != 0 ||
        !binary::hasTag(bytes, length, kTypeOffset, "IHDR"))
        return std::nullopt;
    return AnnouncedSize{binary::readBigEndian32(bytes + kWidthOffset),
                         binary::readBigEndian32(bytes + kWidthOffset + 4)};
}

namespace
{

// Why the file is refused before libpng sees it, which sizes its buffers from the header and each
// chunk from its length field; empty when neither claims more than a picture or the file holds.
std::string refusalOf(const unsigned char* bytes, std::size_t length)
{
    const std::optional<AnnouncedSize> size = pngAnnouncedSize(bytes, length);
    if (!size || length < kBitDepthOffset + 2)
        return {};
    if (!checkedImageBytes(size->width, size->height, 4))
        return pastPixelCapRefusal(size->width, size->height);
    ChunkWalk walk = walkChunks(bytes, length);
    const std::uint64_t pixelBytes = leastPixelBytes(bytes + kBitDepthOffset, size->width, size->height);
    if (walk.refusal.empty() && walk.pixelDataBytes * kMostDeflateRatio < pixelBytes)
        return tooFewPixelBytesRefusal(walk.pixelDataBytes, size->width, size->height);
    return std::move(walk.refusal);
}

} // namespace

std::optional<DecodedImage> decodePng(const unsigned char* bytes, std::size_t length, std::string* failure)
{
    if (bytes == nullptr || length < kSignatureBytes || png_sig_cmp(bytes, 0, kSignatureBytes) != 0)
    {
        return std::nullopt;
    }
    PngReader reader;
    reader.failure = refusalOf(bytes, length);
    if (reader.failure.empty())
    {
        reader.source = MemorySource{bytes, length, 0};
        reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader.messages, keepPngErrorAndJump,
                                            keepPngWarning);
        if (reader.png != nullptr && (reader.info = png_create_info_struct(reader.png)) != nullptr &&
            readPng(reader))
        {
            reader.image.warnings = reader.messages.text();
            return std::move(reader.image);
        }
        reader.failure = reader.messages.text();
    }
    if (failure != nullptr)
    {
        *failure = std::move(reader.failure);
    }
    return std::nullopt;
}

std::optional<EncodedBytes> encodePng(const unsigned char* pixels, int width, int height, bool withAlpha)
{
    const std::size_t pixelBytes = withAlpha ? 4 : 3;
    if (pixels == nullptr || width <= 0 || height <= 0 || !checkedImageBytes(width, height, pixelBytes))
    {
        return std::nullopt;
    }
    PngWriter writer;
    writer.rows.resize(static_cast<std::size_t>(height));
    for (std::size_t row = 0; row < writer.rows.size(); ++row)
    {
        // libpng only reads the rows it is given.
        writer.rows[row] = const_cast<png_bytep>(pixels + row * std::size_t(width) * pixelBytes);
    }
    writer.png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &writer.messages, keepPngErrorAndJump, keepPngWarning);
    if (writer.png == nullptr || (writer.info = png_create_info_struct(writer.png)) == nullptr ||
        !writePng(writer, width, height, withAlpha))
    {
        return std::nullopt;
    }
    return EncodedBytes{std::move(writer.sink.data), writer.sink.size};
}

} // namespace tesmo
