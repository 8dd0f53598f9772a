/*
 * Walks a JPEG's markers without decoding anything, to refuse a picture whose frame header
 * announces more than its bytes can hold. The walk takes coding, size and block count from the
 * first usable frame header and adds up the entropy-coded bytes of the scans it reaches. The block
 * count and the coding give the fewest bytes such scans can take, and jpegSizeRefusal compares the
 * two after checking the pixel cap. An empty answer means no objection here, not that the file
 * decodes.
 */
#include "platform/JPEGScanBound.h"

#include "platform/BinaryFields.h"
#include "platform/ImageBufferSize.h"

#include <algorithm>

namespace tesmo
{

namespace
{

constexpr unsigned char kMarkerPrefix = 0xFF;
constexpr unsigned char kStartOfScan = 0xDA;
constexpr unsigned char kEndOfImage = 0xD9;
constexpr unsigned char kStartOfImage = 0xD8;
constexpr unsigned char kFirstRestart = 0xD0;
constexpr unsigned char kLastRestart = 0xD7;
constexpr unsigned char kTemporary = 0x01;
constexpr std::size_t kJpegSignatureBytes = 2;
constexpr std::size_t kJpegBlockSide = 8;

bool isRestart(unsigned char marker)
{
    return marker >= kFirstRestart && marker <= kLastRestart;
}

// Markers that stand alone, without a length field after them.
bool standsAlone(unsigned char marker)
{
    return isRestart(marker) || marker == kStartOfImage || marker == kTemporary;
}

// SOF0 to SOF15 but DHT (C4), JPG (C8) and DAC (CC).
bool isStartOfFrame(unsigned char marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

JpegCoding codingOf(unsigned char marker)
{
    switch (marker)
    {
    case 0xC0: // baseline
    case 0xC1: // extended sequential
        return JpegCoding::HuffmanSequential;
    case 0xC2:
        return JpegCoding::HuffmanProgressive;
    // For these codings leastScanBytes answers 0, so only the pixel cap can refuse them.
    default:
        return JpegCoding::Other;
    }
}

std::uint64_t quotientRoundedUp(std::uint64_t value, std::uint64_t divisor)
{
    return (value + divisor - 1) / divisor;
}

// Blocks of 8 x 8 samples the frame's components hold, each at its own sampling; 0 when a factor
// is one libjpeg refuses anyway. segment is the frame header after its length field.
std::uint64_t blocksOfFrame(const unsigned char* segment, std::size_t segmentLength, std::uint32_t width,
                            std::uint32_t height)
{
    constexpr std::size_t kComponentsAt = 5;
    constexpr std::size_t kComponentBytes = 3;
    if (segmentLength <= kComponentsAt)
        return 0;
    const std::size_t components = segment[kComponentsAt];
    if (components == 0 || segmentLength < kComponentsAt + 1 + components * kComponentBytes)
        return 0;
    const unsigned char* first = segment + kComponentsAt + 1;
    unsigned widestSampling = 0;
    unsigned tallestSampling = 0;
    for (std::size_t i = 0; i < components; ++i)
    {
        const unsigned char factors = first[i * kComponentBytes + 1];
        // Besides refusing the frame, this keeps the widest and tallest factors above zero, and
        // they are divisors below.
        if ((factors >> 4) == 0 || (factors & 0x0F) == 0)
            return 0;
        widestSampling = std::max(widestSampling, unsigned(factors >> 4));
        tallestSampling = std::max(tallestSampling, unsigned(factors & 0x0F));
    }
    std::uint64_t blocks = 0;
    for (std::size_t i = 0; i < components; ++i)
    {
        const unsigned char factors = first[i * kComponentBytes + 1];
        // Each component is scaled against the largest factors, then rounded up to whole blocks.
        // For 17 x 17 pixels with factors 2x2, 1x1 and 1x1, the first has 17 samples a side, so 3
        // x 3 blocks; the others have 9, so 2 x 2 each: 17 blocks in all.
        const std::uint64_t samplesAcross = quotientRoundedUp(std::uint64_t(width) * (factors >> 4), widestSampling);
        const std::uint64_t samplesDown = quotientRoundedUp(std::uint64_t(height) * (factors & 0x0F), tallestSampling);
        blocks += quotientRoundedUp(samplesAcross, kJpegBlockSide) * quotientRoundedUp(samplesDown, kJpegBlockSide);
    }
    return blocks;
}

// Where a scan's entropy-coded data ends: at the first marker that is no restart (a 0xFF followed
// by 0 is a coded 0xFF), or at the end of the bytes.
std::size_t endOfScanData(const unsigned char* bytes, std::size_t length, std::size_t at)
{
    while (at < length)
    {
        if (bytes[at] == kMarkerPrefix && at + 1 < length && bytes[at + 1] != 0 && !isRestart(bytes[at + 1]))
            return at;
        // A 0xFF is stepped over with the byte after it, a stuffed 0 or a restart marker. As the
        // last byte it carries the position one past the end, hence the return of length rather
        // than of the position.
        at += bytes[at] == kMarkerPrefix ? 2 : 1;
    }
    return length;
}

} // namespace

JpegScanSummary JpegScanSummary::of(const unsigned char* bytes, std::size_t length)
{
    JpegScanSummary summary;
    if (bytes == nullptr || length < kJpegSignatureBytes)
        return summary;
    std::size_t at = kJpegSignatureBytes;
    while (at < length)
    {
        // Bytes between segments are skipped, as libjpeg skips them (with a warning), and so are
        // the fill bytes before a marker.
        if (bytes[at] != kMarkerPrefix)
        {
            ++at;
            continue;
        }
        while (at < length && bytes[at] == kMarkerPrefix)
            ++at;
        if (at >= length)
            break;
        const unsigned char marker = bytes[at++];
        if (marker == kEndOfImage)
            break;
        if (marker == 0 || standsAlone(marker))
            continue;
        if (length - at < 2)
            break;
        const std::size_t segmentLength = binary::readBigEndian16(bytes + at);
        // The length field counts its own two bytes, so a smaller value is invalid; the walk stops
        // and keeps what it has gathered.
        if (segmentLength < 2)
            break;
        const std::size_t segmentEnd = std::min(length, at + segmentLength);
        // Seven bytes reach through the length, precision, height and width fields. Later frame
        // headers are ignored once a coding is set.
        if (isStartOfFrame(marker) && summary.coding == JpegCoding::None && segmentEnd - at >= 7)
        {
            const unsigned char* segment = bytes + at + 2;
            summary.coding = codingOf(marker);
            summary.height = binary::readBigEndian16(segment + 1);
            summary.width = binary::readBigEndian16(segment + 3);
            summary.blocks = blocksOfFrame(segment, segmentEnd - at - 2, summary.width, summary.height);
        }
        at = segmentEnd;
        if (marker == kStartOfScan)
        {
            const std::size_t dataEnd = endOfScanData(bytes, length, at);
            // Summed over the scans, since a progressive picture spreads its blocks over several.
            summary.scanBytes += dataEnd - at;
            at = dataEnd;
        }
    }
    return summary;
}

std::uint64_t JpegScanSummary::leastScanBytes() const
{
    switch (coding)
    {
    case JpegCoding::HuffmanSequential:
        // A Huffman code is at least one bit, and a sequential block needs one for its DC and at
        // least one for its AC coefficients: 17 blocks take 34 bits, so 5 bytes.
        return quotientRoundedUp(blocks * 2, 8);
    case JpegCoding::HuffmanProgressive:
        // Only the first DC pass must spend a bit on each block, as one end-of-band run can cover
        // many blocks in AC scans: 17 blocks need 3 bytes.
        return quotientRoundedUp(blocks, 8);
    default:
        return 0;
    }
}

std::string jpegSizeRefusal(const unsigned char* bytes, std::size_t length)
{
    const JpegScanSummary summary = JpegScanSummary::of(bytes, length);
    if (summary.coding == JpegCoding::None)
        return {};
    if (!checkedImageBytes(summary.width, summary.height, 4))
        return pastPixelCapRefusal(summary.width, summary.height);
    if (summary.scanBytes < summary.leastScanBytes())
        return tooFewPixelBytesRefusal(summary.scanBytes, summary.width, summary.height);
    return {};
}

} // namespace tesmo
