/*
 * Turns a run of pixels from one uncompressed format into another by way of RGBA. A reader struct
 * unpacks one source pixel and a writer struct packs one target pixel; convert picks the reader
 * from the source format, convertFrom the writer from the target, and convertWith runs the loop
 * for that pair, so formats are not tested per pixel. convertPixelData first points the outputs at
 * the caller's own data and replaces them only when a converted buffer exists, so its early
 * returns report the source format with the input untouched.
 */
#include "renderer/PixelFormatConversion.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace tesmo
{

namespace
{

using Format = Texture2D::PixelFormat;

// Channels run from 0 to 255 but are held as unsigned, so the weighted sum and the shifts in the
// writers have room.
struct Rgba
{
    unsigned r;
    unsigned g;
    unsigned b;
    unsigned a;
};

// Luma weights in thousandths, with 500 added to round to nearest. They sum to 1000, so a grey
// pixel keeps its value: 200 gives (200000 + 500) / 1000 = 200. Pure red gives (76245 + 500) /
// 1000 = 76.
unsigned intensityOf(const Rgba& pixel)
{
    return (299 * pixel.r + 587 * pixel.g + 114 * pixel.b + 500) / 1000;
}

// Stores the low 16 bits in the machine's own byte order; memcpy puts no alignment demand on the
// destination.
void storeWord(unsigned char* destination, unsigned value)
{
    const auto word = static_cast<uint16_t>(value);
    std::memcpy(destination, &word, sizeof word);
}

// Readers: one source pixel to RGBA; grey sources give R = G = B = I.
struct ReadI8
{
    static constexpr size_t kBytes = 1;
    static Rgba read(const unsigned char* p) { return {p[0], p[0], p[0], 255}; }
};

// Intensity is the first byte and alpha the second, the order WriteAI88 stores them in.
struct ReadAI88
{
    static constexpr size_t kBytes = 2;
    static Rgba read(const unsigned char* p) { return {p[0], p[0], p[0], p[1]}; }
};

struct ReadRGB888
{
    static constexpr size_t kBytes = 3;
    static Rgba read(const unsigned char* p) { return {p[0], p[1], p[2], 255}; }
};

struct ReadRGBA8888
{
    static constexpr size_t kBytes = 4;
    static Rgba read(const unsigned char* p) { return {p[0], p[1], p[2], p[3]}; }
};

// Writers: RGBA to one target pixel.
struct WriteRGBA8888
{
    static constexpr size_t kBytes = 4;
    static void write(const Rgba& c, unsigned char* d)
    {
        d[0] = static_cast<unsigned char>(c.r);
        d[1] = static_cast<unsigned char>(c.g);
        d[2] = static_cast<unsigned char>(c.b);
        d[3] = static_cast<unsigned char>(c.a);
    }
};

struct WriteRGB888
{
    static constexpr size_t kBytes = 3;
    static void write(const Rgba& c, unsigned char* d)
    {
        d[0] = static_cast<unsigned char>(c.r);
        d[1] = static_cast<unsigned char>(c.g);
        d[2] = static_cast<unsigned char>(c.b);
    }
};

// Keeps the top 5, 6 and 5 bits and drops the rest without rounding: (255, 128, 0) becomes 31 <<
// 11 | 32 << 5 | 0 = 0xFC00.
struct WriteRGB565
{
    static constexpr size_t kBytes = 2;
    static void write(const Rgba& c, unsigned char* d)
    {
        storeWord(d, (c.r >> 3) << 11 | (c.g >> 2) << 5 | c.b >> 3);
    }
};

struct WriteA8
{
    static constexpr size_t kBytes = 1;
    static void write(const Rgba& c, unsigned char* d) { d[0] = static_cast<unsigned char>(c.a); }
};

struct WriteI8
{
    static constexpr size_t kBytes = 1;
    static void write(const Rgba& c, unsigned char* d) { d[0] = static_cast<unsigned char>(intensityOf(c)); }
};

struct WriteAI88
{
    static constexpr size_t kBytes = 2;
    static void write(const Rgba& c, unsigned char* d)
    {
        d[0] = static_cast<unsigned char>(intensityOf(c));
        d[1] = static_cast<unsigned char>(c.a);
    }
};

struct WriteRGBA4444
{
    static constexpr size_t kBytes = 2;
    static void write(const Rgba& c, unsigned char* d)
    {
        storeWord(d, (c.r >> 4) << 12 | (c.g >> 4) << 8 | (c.b >> 4) << 4 | c.a >> 4);
    }
};

// One bit of alpha is left, so 127 becomes fully transparent and 128 fully opaque.
struct WriteRGB5A1
{
    static constexpr size_t kBytes = 2;
    static void write(const Rgba& c, unsigned char* d)
    {
        storeWord(d, (c.r >> 3) << 11 | (c.g >> 3) << 6 | (c.b >> 3) << 1 | c.a >> 7);
    }
};

// Null bytes mean that no conversion took place; otherwise the receiver owns the malloc'd buffer.
struct Converted
{
    unsigned char* bytes = nullptr;
    size_t length = 0;
};

template<class Read, class Write>
Converted convertWith(const unsigned char* data, size_t length)
{
    // The division drops an incomplete pixel at the end: 10 bytes of RGB888 are 3 pixels, which
    // make 6 bytes of RGB565.
    const size_t pixels = length / Read::kBytes;
    const size_t outLength = pixels * Write::kBytes;
    // Empty input still asks for one byte, because malloc(0) may return null and null is read as
    // failure here.
    auto* out = static_cast<unsigned char*>(std::malloc(outLength > 0 ? outLength : 1));
    if (out == nullptr)
        return {};
    for (size_t i = 0; i < pixels; ++i)
        Write::write(Read::read(data + i * Read::kBytes), out + i * Write::kBytes);
    return {out, outLength};
}

template<class Read>
Converted convertFrom(const unsigned char* data, size_t length, Format target)
{
    switch (target)
    {
    case Format::RGBA8888:
        return convertWith<Read, WriteRGBA8888>(data, length);
    case Format::RGB888:
        return convertWith<Read, WriteRGB888>(data, length);
    case Format::RGB565:
        return convertWith<Read, WriteRGB565>(data, length);
    case Format::A8:
        return convertWith<Read, WriteA8>(data, length);
    case Format::I8:
        return convertWith<Read, WriteI8>(data, length);
    case Format::AI88:
        return convertWith<Read, WriteAI88>(data, length);
    case Format::RGBA4444:
        return convertWith<Read, WriteRGBA4444>(data, length);
    case Format::RGB5A1:
        return convertWith<Read, WriteRGB5A1>(data, length);
    default:
        return {};
    }
}

// Keep this list in step with the cases of convertFrom: a format missing here is turned down
// before convertFrom is reached.
bool isConversionTarget(Format format)
{
    switch (format)
    {
    case Format::RGBA8888:
    case Format::RGB888:
    case Format::RGB565:
    case Format::A8:
    case Format::I8:
    case Format::AI88:
    case Format::RGBA4444:
    case Format::RGB5A1:
        return true;
    default:
        return false;
    }
}

// A8 keeps nothing but alpha, so a source without it would yield only 255s. Other unsupported
// sources pass this test and are stopped by the default case in convert.
bool offers(Format source, Format target)
{
    const bool sourceHasAlpha = source == Format::AI88 || source == Format::RGBA8888;
    return isConversionTarget(target) && (target != Format::A8 || sourceHasAlpha);
}

Converted convert(const unsigned char* data, size_t length, Format source, Format target)
{
    switch (source)
    {
    case Format::I8:
        return convertFrom<ReadI8>(data, length, target);
    case Format::AI88:
        return convertFrom<ReadAI88>(data, length, target);
    case Format::RGB888:
        return convertFrom<ReadRGB888>(data, length, target);
    case Format::RGBA8888:
        return convertFrom<ReadRGBA8888>(data, length, target);
    default:
        return {};
    }
}

} // namespace

Texture2D::PixelFormat convertPixelData(const unsigned char* data, size_t length, Format source,
                                        Format target, unsigned char** out, size_t* outLength)
{
    *out = const_cast<unsigned char*>(data);
    *outLength = length;
    if (target == Format::AUTO || target == source || !offers(source, target))
        return source;
    const Converted converted = convert(data, length, source, target);
    // Reached for a source without a reader as well as for a failed allocation; the outputs still
    // describe the caller's data.
    if (converted.bytes == nullptr)
        return source;
    *out = converted.bytes;
    *outLength = converted.length;
    return target;
}

} // namespace tesmo
