#pragma once

// Image files written with the same libraries the engine reads them with, plus the helpers the
// image tests share. Header-only: every test file of the folder may include it.

#include "platform/Image.h"
#include "platform/ImageGpuSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <webp/encode.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace tesmo::test
{

using Bytes = std::vector<std::uint8_t>;

struct ImageReleaser
{
    void operator()(Image* image) const { image->release(); }
};
using ImagePtr = std::unique_ptr<Image, ImageReleaser>;

// The image of the bytes, or null when initWithImageData refuses them.
inline ImagePtr decodeImage(const Bytes& bytes)
{
    ImagePtr image(new Image);
    if (!image->initWithImageData(bytes.data(), static_cast<ssize_t>(bytes.size())))
    {
        return nullptr;
    }
    return image;
}

inline Bytes pixelsOf(const Image& image)
{
    return Bytes(image.getData(), image.getData() + image.getDataLen());
}

// Bytes of one mipmap level of the image.
inline Bytes levelOf(Image& image, int level)
{
    const MipmapInfo& info = image.getMipmaps()[level];
    return Bytes(info.address, info.address + info.len);
}

// Makes the image readers see the given GPU for the life of the object.
class ScopedGpuSupport
{
public:
    explicit ScopedGpuSupport(const ImageGpuSupport& support) { overrideImageGpuSupportForTesting(support); }
    ~ScopedGpuSupport() { overrideImageGpuSupportForTesting(std::nullopt); }
    ScopedGpuSupport(const ScopedGpuSupport&) = delete;
    ScopedGpuSupport& operator=(const ScopedGpuSupport&) = delete;
};

inline std::string tempPath(const std::string& name)
{
    return ::testing::TempDir() + "tesmo-image-" + name;
}

inline Bytes readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The bytes cut to, or padded with zeros up to, length.
inline Bytes resized(Bytes bytes, std::size_t length)
{
    bytes.resize(length, 0);
    return bytes;
}

inline void appendLittle32(Bytes& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
    {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

inline void putLittle32(Bytes& out, std::size_t offset, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
    {
        out[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// A PNG of the given libpng colour type and bit depth; rows are the packed bytes of each row.
struct PngSpec
{
    int width = 1;
    int height = 1;
    int colourType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    std::vector<Bytes> rows;
    std::vector<png_color> palette;
    Bytes transparency; // tRNS entries of a palette image
    bool interlaced = false;
};

inline void appendPngBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

inline Bytes pngFile(const PngSpec& spec)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, appendPngBytes, nullptr);
    png_set_IHDR(png, info, spec.width, spec.height, spec.bitDepth, spec.colourType,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!spec.palette.empty())
    {
        png_set_PLTE(png, info, spec.palette.data(), static_cast<int>(spec.palette.size()));
    }
    if (!spec.transparency.empty())
    {
        png_set_tRNS(png, info, spec.transparency.data(), static_cast<int>(spec.transparency.size()),
                     nullptr);
    }
    png_write_info(png, info);
    std::vector<png_bytep> rows;
    for (const Bytes& row : spec.rows)
    {
        rows.push_back(const_cast<png_bytep>(row.data()));
    }
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A PNG chunk of that type and data, with its length field set to declared and a correct checksum.
inline Bytes pngChunk(const std::string& type, const Bytes& data, std::uint32_t declared)
{
    Bytes out;
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(declared >> shift));
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(crc32(0, nullptr, 0), out.data() + 4, static_cast<uInt>(out.size() - 4));
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(crc >> shift));
    return out;
}

// Where a chunk put right after a PNG's header chunk starts: the signature, then the 25-byte header.
constexpr std::size_t kPngAfterHeader = 8 + 25;

// The PNG with the chunk put right after its header chunk.
inline Bytes withChunkAfterHeader(Bytes png, const Bytes& chunk)
{
    png.insert(png.begin() + kPngAfterHeader, chunk.begin(), chunk.end());
    return png;
}

// The PNG with its header chunk saying width x height, its checksum made again.
inline Bytes withPngSize(Bytes png, std::uint32_t width, std::uint32_t height)
{
    for (int i = 0; i < 4; ++i)
    {
        png[16 + i] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
        png[20 + i] = static_cast<std::uint8_t>(height >> (24 - 8 * i));
    }
    const Bytes header(png.begin() + 12, png.begin() + 29);
    const uLong crc = crc32(crc32(0, nullptr, 0), header.data(), static_cast<uInt>(header.size()));
    for (int i = 0; i < 4; ++i)
        png[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    return png;
}

// The bytes of pixel data the PNG's chunks hold, found by walking them.
inline std::uint32_t pngPixelDataBytes(const Bytes& png)
{
    constexpr std::size_t kFrame = 12;
    std::uint32_t pixelData = 0;
    for (std::size_t at = 8; at + kFrame <= png.size();)
    {
        const std::uint32_t length = std::uint32_t(png[at]) << 24 | std::uint32_t(png[at + 1]) << 16 |
                                     std::uint32_t(png[at + 2]) << 8 | png[at + 3];
        if (std::string(png.begin() + at + 4, png.begin() + at + 8) == "IDAT")
            pixelData += length;
        at += kFrame + length;
    }
    return pixelData;
}

// Splits pixels (rows of width × bytesPerPixel bytes) into PngSpec rows.
inline std::vector<Bytes> rowsOf(const Bytes& pixels, int width, int height, int bytesPerPixel)
{
    std::vector<Bytes> rows;
    const std::size_t rowBytes = std::size_t(width) * bytesPerPixel;
    for (int y = 0; y < height; ++y)
    {
        rows.emplace_back(pixels.begin() + y * rowBytes, pixels.begin() + (y + 1) * rowBytes);
    }
    return rows;
}

inline Bytes rgbaPng(const Bytes& rgba, int width, int height)
{
    return pngFile(
        {width, height, PNG_COLOR_TYPE_RGB_ALPHA, 8, rowsOf(rgba, width, height, 4), {}, {}, false});
}

// The bytes of a PNG of width x height opaque white pixels, as a file holds them.
inline std::string whitePngBytes(int width, int height)
{
    const Bytes png =
        rgbaPng(Bytes(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 255), width, height);
    return {png.begin(), png.end()};
}

// How libjpeg codes a file's blocks: baseline with the standard tables unless asked otherwise.
struct JpegCoding
{
    bool progressive = false;
    // Huffman tables fitted to the picture: one colour takes the 1-bit codes, the fewest there are.
    bool optimised = false;
    bool arithmetic = false;
    // Restart markers after every so many rows of blocks; none when 0.
    int restartRows = 0;
    // Progressive in the fewest bits there are: one DC scan at full precision, then one scan of all
    // AC coefficients per component, whose blocks of one colour end in runs.
    bool oneDcScan = false;
};

// A JPEG of greyscale (1 component) or RGB (3 components, chroma halved both ways) pixels.
inline Bytes jpegFile(const Bytes& pixels, int width, int height, int components, int quality = 95,
                      JpegCoding coding = {})
{
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* output = nullptr;
    unsigned long length = 0;
    jpeg_mem_dest(&info, &output, &length);
    info.image_width = width;
    info.image_height = height;
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_scan_info scans[4] = {};
    if (coding.oneDcScan)
    {
        scans[0].comps_in_scan = components;
        for (int c = 0; c < components; ++c)
        {
            scans[0].component_index[c] = c;
            scans[1 + c].comps_in_scan = 1;
            scans[1 + c].component_index[0] = c;
            scans[1 + c].Ss = 1;
            scans[1 + c].Se = 63;
        }
        info.scan_info = scans;
        info.num_scans = 1 + components;
    }
    else if (coding.progressive)
        jpeg_simple_progression(&info);
    info.optimize_coding = coding.optimised ? TRUE : FALSE;
    info.arith_code = coding.arithmetic ? TRUE : FALSE;
    info.restart_in_rows = coding.restartRows;
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height)
    {
        JSAMPROW row =
            const_cast<JSAMPROW>(pixels.data() + info.next_scanline * std::size_t(width) * components);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes out(output, output + length);
    std::free(output);
    return out;
}

// An RGBA TIFF with unassociated (straight) alpha, one strip, uncompressed.
inline Bytes tiffFile(const Bytes& rgba, int width, int height, const std::string& name)
{
    const std::string path = tempPath(name);
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 4);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
    const std::uint16_t extra = EXTRASAMPLE_UNASSALPHA;
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
    for (int y = 0; y < height; ++y)
    {
        TIFFWriteScanline(tiff, const_cast<std::uint8_t*>(rgba.data() + std::size_t(y) * width * 4), y, 0);
    }
    TIFFClose(tiff);
    Bytes out = readFile(path);
    std::remove(path.c_str());
    return out;
}

// The JPEG with its frame header claiming width x height; unchanged when it has none.
inline Bytes jpegWithSize(Bytes jpeg, unsigned width, unsigned height)
{
    for (std::size_t at = 2; at + 9 < jpeg.size(); at += 2 + (std::size_t(jpeg[at + 2]) << 8 | jpeg[at + 3]))
    {
        const std::uint8_t marker = jpeg[at + 1];
        if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2 || marker == 0xC9 || marker == 0xCA)
        {
            jpeg[at + 5] = std::uint8_t(height >> 8);
            jpeg[at + 6] = std::uint8_t(height);
            jpeg[at + 7] = std::uint8_t(width >> 8);
            jpeg[at + 8] = std::uint8_t(width);
            break;
        }
    }
    return jpeg;
}

// A TIFF of one colour in one strip, as libtiff writes it with the compression at its strongest
// setting: the most compressible file of its size there is.
struct SolidTiffShape
{
    std::uint16_t compression = COMPRESSION_NONE;
    int width = 1;
    int height = 1;
    std::uint16_t samples = 1;
    std::uint16_t bits = 8;
    std::uint8_t fill = 0;
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
};

inline Bytes solidTiff(const SolidTiffShape& shape, const std::string& name)
{
    const std::string path = tempPath(name);
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    const bool jpeg = shape.compression == COMPRESSION_JPEG;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, shape.width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, shape.height);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, shape.samples);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, shape.bits);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC,
                 shape.samples == 1 ? PHOTOMETRIC_MINISBLACK : (jpeg ? PHOTOMETRIC_YCBCR : PHOTOMETRIC_RGB));
    if (shape.samples == 4)
    {
        const std::uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, shape.orientation);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, shape.compression);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, shape.height);
    switch (shape.compression)
    {
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
        TIFFSetField(tiff, TIFFTAG_ZIPQUALITY, 9);
        break;
    case COMPRESSION_LZMA:
        TIFFSetField(tiff, TIFFTAG_LZMAPRESET, 9);
        break;
    case COMPRESSION_ZSTD:
        TIFFSetField(tiff, TIFFTAG_ZSTD_LEVEL, 22);
        break;
    case COMPRESSION_JPEG:
        TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        break;
    default:
        break;
    }
    Bytes row((std::size_t(shape.width) * shape.samples * shape.bits + 7) / 8, shape.fill);
    for (int y = 0; y < shape.height; ++y)
        TIFFWriteScanline(tiff, row.data(), std::uint32_t(y), 0);
    TIFFClose(tiff);
    Bytes out = readFile(path);
    std::remove(path.c_str());
    return out;
}

// The first directory entry of a little-endian TIFF with the tag, or the file's size when none.
inline std::size_t tiffEntryAt(const Bytes& file, std::uint16_t tag)
{
    const std::size_t directory = file[4] | file[5] << 8 | file[6] << 16 | std::size_t(file[7]) << 24;
    const std::size_t entries = file[directory] | file[directory + 1] << 8;
    for (std::size_t i = 0; i < entries; ++i)
    {
        const std::size_t entry = directory + 2 + i * 12;
        if ((file[entry] | file[entry + 1] << 8) == tag)
            return entry;
    }
    return file.size();
}

// The one value of a SHORT or LONG tag of a little-endian TIFF.
inline std::uint32_t tiffValue(const Bytes& file, std::uint16_t tag)
{
    const std::size_t entry = tiffEntryAt(file, tag);
    const bool isShort = file[entry + 2] == 3;
    const std::size_t at = entry + 8;
    return isShort ? std::uint32_t(file[at] | file[at + 1] << 8)
                   : std::uint32_t(file[at] | file[at + 1] << 8 | file[at + 2] << 16 | std::uint32_t(file[at + 3]) << 24);
}

// The TIFF with the one value of a SHORT or LONG tag replaced.
inline Bytes withTiffValue(Bytes file, std::uint16_t tag, std::uint32_t value)
{
    const std::size_t entry = tiffEntryAt(file, tag);
    const bool isShort = file[entry + 2] == 3;
    const std::size_t at = entry + 8;
    file[at] = std::uint8_t(value);
    file[at + 1] = std::uint8_t(value >> 8);
    if (!isShort)
    {
        file[at + 2] = std::uint8_t(value >> 16);
        file[at + 3] = std::uint8_t(value >> 24);
    }
    return file;
}

inline Bytes webpFile(const Bytes& rgba, int width, int height)
{
    std::uint8_t* output = nullptr;
    const std::size_t length = WebPEncodeLosslessRGBA(rgba.data(), width, height, width * 4, &output);
    Bytes out(output, output + length);
    WebPFree(output);
    return out;
}

inline int largestDifference(const Bytes& a, const Bytes& b)
{
    int largest = a.size() == b.size() ? 0 : 256;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    {
        largest = std::max(largest, std::abs(int(a[i]) - int(b[i])));
    }
    return largest;
}

// Mean absolute difference of two equally long pixel buffers (255 when the lengths differ).
inline double meanDifference(const Bytes& a, const Bytes& b)
{
    if (a.size() != b.size() || a.empty())
    {
        return 255.0;
    }
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        sum += std::abs(int(a[i]) - int(b[i]));
    }
    return sum / double(a.size());
}

// A small picture whose pixels all differ: red along x, green along y, blue and alpha mixed.
inline Bytes gradient(int width, int height, int bytesPerPixel)
{
    Bytes pixels;
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const std::uint8_t values[4] = {std::uint8_t(x * 255 / std::max(width - 1, 1)),
                                            std::uint8_t(y * 255 / std::max(height - 1, 1)),
                                            std::uint8_t((x + y) * 7), std::uint8_t(64 + (x * 3 + y) % 192)};
            pixels.insert(pixels.end(), values, values + bytesPerPixel);
        }
    }
    return pixels;
}

} // namespace tesmo::test
