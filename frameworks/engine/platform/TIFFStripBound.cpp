#include "platform/TIFFStripBound.h"

#include "platform/ImageBufferSize.h"

#include <limits>

namespace tesmo
{

namespace
{

// Compression codes of the TIFF 6.0 specification and of the codecs libtiff adds.
enum TiffCompression : std::uint16_t
{
    kNone = 1,
    kCcittRle = 2,
    kCcittGroup3 = 3,
    kCcittGroup4 = 4,
    kLzw = 5,
    kOldJpeg = 6,
    kJpeg = 7,
    kAdobeDeflate = 8,
    kNext = 32766,
    kCcittRleWord = 32771,
    kPackBits = 32773,
    kThunderScan = 32809,
    kPixarLog = 32909,
    kDeflate = 32946,
    kSgiLog = 34676,
    kSgiLog24 = 34677,
    kLzma = 34925,
    kZstd = 50000,
};

// A PackBits run of 128 bytes takes 2.
constexpr std::uint64_t kMostPackBitsRatio = 64;
// An LZW code of 12 bits (1.5 bytes) names a string of at most 4096 bytes.
constexpr std::uint64_t kLzwStringBytes = 4096;
constexpr std::uint64_t kLzwCodeBits = 12;
// A JPEG block of 8 x 8 samples takes 1 bit at least (a progressive file's first DC code), and two
// components sampled 4 x 1 and 1 x 4 need one block per 128 pixels.
constexpr std::uint64_t kMostJpegPixelsPerByte = 1024;
// A ThunderScan run code repeats a 4-bit pixel up to 63 times.
constexpr std::uint64_t kMostThunderScanRatio = 32;
// An SGI LogLuv run of 129 bytes takes 2.
constexpr std::uint64_t kMostSgiLogRatio = 65;
// LZMA's cheapest decision costs 1/45 of a bit (its probabilities stop at 2017 of 2048), and its
// longest match, 273 bytes, takes 14 of them.
constexpr std::uint64_t kMostLzmaRatio = 8192;
// A zstd block of at most 128 KiB takes 4 bytes at least (its header and one repeated byte); no
// coding without a best case of its own (WebP, JBIG, LERC) is taken to do better.
constexpr std::uint64_t kMostZstdRatio = 32768;

std::uint64_t saturatingProduct(std::uint64_t a, std::uint64_t b)
{
    std::uint64_t product = 0;
    return __builtin_mul_overflow(a, b, &product) ? std::numeric_limits<std::uint64_t>::max() : product;
}

std::uint64_t quotientUp(std::uint64_t value, std::uint64_t divisor)
{
    return value / divisor + (value % divisor != 0 ? 1 : 0);
}

// Bytes of one row of bits, rounded up as each row is.
std::uint64_t rowBytes(std::uint64_t bits)
{
    return quotientUp(bits, 8);
}

} // namespace

std::uint64_t TiffPixelLayout::unpackedBytes() const
{
    const std::uint64_t across = subsamplingAcross > 0 ? subsamplingAcross : 1;
    const std::uint64_t down = subsamplingDown > 0 ? subsamplingDown : 1;
    if (!separatePlanes && (across > 1 || down > 1))
    {
        // A block of across x down luma samples shares one of each chroma.
        const std::uint64_t blockBits = saturatingProduct(across * down + 2, bitsPerSample);
        const std::uint64_t blocksAcross = quotientUp(width, across);
        return saturatingProduct(quotientUp(height, down), rowBytes(saturatingProduct(blocksAcross, blockBits)));
    }
    const std::uint64_t samplesInRow = saturatingProduct(width, separatePlanes ? 1 : samplesPerPixel);
    const std::uint64_t planes = separatePlanes ? samplesPerPixel : 1;
    return saturatingProduct(saturatingProduct(planes, height),
                             rowBytes(saturatingProduct(samplesInRow, bitsPerSample)));
}

std::uint64_t TiffPixelLayout::leastStoredBytes() const
{
    const std::uint64_t unpacked = unpackedBytes();
    const std::uint64_t pixels = saturatingProduct(width, height);
    const std::uint64_t planes = separatePlanes ? samplesPerPixel : 1;
    switch (compression)
    {
    case kNone:
        return unpacked;
    case kPackBits:
        return quotientUp(unpacked, kMostPackBitsRatio);
    case kLzw:
        return quotientUp(saturatingProduct(unpacked, kLzwCodeBits), kLzwStringBytes * 8);
    case kAdobeDeflate:
    case kDeflate:
        return quotientUp(unpacked, kMostDeflateRatio);
    case kOldJpeg:
    case kJpeg:
        return quotientUp(pixels, kMostJpegPixelsPerByte);
    case kCcittRle:
    case kCcittRleWord:
    case kCcittGroup3:
    case kCcittGroup4:
        // A row of one colour takes one code of a bit (a vertical one, in two-dimensional coding).
        return quotientUp(saturatingProduct(height, planes), 8);
    case kNext:
        // Every row starts with a byte of its own.
        return saturatingProduct(height, planes);
    case kThunderScan:
        return quotientUp(unpacked, kMostThunderScanRatio);
    case kPixarLog:
        // Deflated samples of 16 bits.
        return quotientUp(saturatingProduct(saturatingProduct(pixels, samplesPerPixel), 2), kMostDeflateRatio);
    case kSgiLog:
        return quotientUp(saturatingProduct(pixels, 4), kMostSgiLogRatio);
    case kSgiLog24:
        // Three bytes a pixel, unpacked.
        return saturatingProduct(pixels, 3);
    case kLzma:
        return quotientUp(unpacked, kMostLzmaRatio);
    case kZstd:
    default:
        return quotientUp(unpacked, kMostZstdRatio);
    }
}

} // namespace tesmo
