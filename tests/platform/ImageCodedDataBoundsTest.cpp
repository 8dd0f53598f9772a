// A JPEG or TIFF file whose scans or strips hold too few bytes for the size its header claims is
// refused before anything is sized from that claim, cheaply and with the reason; the most
// compressible real pictures of each coding still load.

#include "platform/Image.h"

#include "ImageFixtures.h"
#include "PictureCostFixtures.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdint>
#include <string>
#include <vector>

namespace coded_data_bounds_test
{
namespace
{

using namespace tesmo::test;

std::size_t segmentLength(const Bytes& jpeg, std::size_t marker)
{
    return std::size_t(jpeg[marker + 2]) << 8 | jpeg[marker + 3];
}

// Bytes of coded data after each scan header of a file libjpeg wrote, up to the marker after it (a
// table, the next scan or the end), or to the end of a file cut short.
std::size_t scanDataBytes(const Bytes& jpeg)
{
    std::size_t total = 0;
    std::size_t at = 2;
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF && jpeg[at + 1] != 0xD9)
    {
        const std::size_t next = at + 2 + segmentLength(jpeg, at);
        if (jpeg[at + 1] != 0xDA)
        {
            at = next;
            continue;
        }
        std::size_t end = next;
        while (end < jpeg.size() &&
               !(jpeg[end] == 0xFF && end + 1 < jpeg.size() && jpeg[end + 1] != 0 && (jpeg[end + 1] & 0xF8) != 0xD0))
            ++end;
        total += std::min(end, jpeg.size()) - next;
        at = end;
    }
    return total;
}

// Pixels that no coder packs far: a cheap pseudo-random sequence.
Bytes noise(std::size_t length)
{
    Bytes bytes(length);
    std::uint32_t state = 12345;
    for (auto& byte : bytes)
    {
        state = state * 1103515245u + 12345u;
        byte = std::uint8_t(state >> 16);
    }
    return bytes;
}

std::string tooFew(std::size_t bytes, unsigned width, unsigned height)
{
    return "holds " + std::to_string(bytes) + " bytes of pixel data, too few for " + std::to_string(width) + " x " +
           std::to_string(height) + " pixels";
}

struct ClaimCase
{
    std::string name;
    Bytes file;
    std::string why;
};

void expectRefusedCheaply(const ClaimCase& c)
{
    SCOPED_TRACE(c.name);
    const std::string path = writeTemp("claim.img", c.file);
    const Attempt attempt = attemptLoad(path);
    EXPECT_FALSE(attempt.loaded);
    EXPECT_EQ(attempt.failure, c.why);
    EXPECT_NE(attempt.logged.find("Image: \"" + path + "\" " + c.why + "; it is not tried again until it changes"),
              std::string::npos)
        << attempt.logged;
    expectCheap(attempt);
    std::remove(path.c_str());
}

// A claim of 8000 x 8000 pixels over the scans of a small file.
ClaimCase jpegClaim(const std::string& name, const Bytes& small)
{
    return {name, jpegWithSize(small, 8000, 8000), tooFew(scanDataBytes(small), 8000, 8000)};
}

TEST(ImageCodedDataBounds, AJpegWhoseScansCannotHoldItsSizeIsRefused)
{
    const Bytes rgb = gradient(8, 8, 3);
    const Bytes grey = gradient(8, 8, 1);
    // A picture of 5770 bytes cut from a longer one, so that its last scan runs to the end.
    const Bytes longer = jpegFile(noise(128 * 128 * 3), 128, 128, 3, 95);
    ASSERT_GT(longer.size(), 5770u);
    const Bytes cut = resized(longer, 5770);
    const Bytes progressiveLonger = jpegFile(noise(128 * 128 * 3), 128, 128, 3, 95, {true, true, false});
    const std::vector<ClaimCase> cases = {
        jpegClaim("baseline RGB", jpegFile(rgb, 8, 8, 3, 90)),
        jpegClaim("baseline grey", jpegFile(grey, 8, 8, 1, 90)),
        jpegClaim("baseline with fitted tables", jpegFile(rgb, 8, 8, 3, 90, {false, true, false})),
        jpegClaim("progressive RGB", jpegFile(rgb, 8, 8, 3, 90, {true, true, false})),
        jpegClaim("progressive grey", jpegFile(grey, 8, 8, 1, 90, {true, true, false})),
        jpegClaim("baseline cut short", cut),
        jpegClaim("progressive cut short", resized(progressiveLonger, progressiveLonger.size() / 2)),
        {"past the pixel cap", jpegWithSize(jpegFile(rgb, 8, 8, 3, 90), 65535, 65535),
         "is 65535 x 65535 pixels, past the 67108864 a picture may have"},
    };
    // One scan, its data starting where the whole file's ends less the end marker and the data.
    ASSERT_EQ(scanDataBytes(cut), 5770 - (longer.size() - 2 - scanDataBytes(longer)));
    for (const ClaimCase& c : cases)
        expectRefusedCheaply(c);
}

// One colour over 2048 x 2048 pixels: with fitted tables every block of a baseline file takes 2 bits,
// the fewest a block can take, and a progressive one's first DC scan 1.
TEST(ImageCodedDataBounds, TheMostCompressibleJpegsStillLoad)
{
    const int side = 2048;
    const Bytes rgb(std::size_t(side) * side * 3, 200);
    const Bytes grey(std::size_t(side) * side, 90);
    struct LoadCase
    {
        const char* name;
        Bytes file;
    };
    const std::vector<LoadCase> cases = {
        {"baseline", jpegFile(rgb, side, side, 3, 90)},
        {"baseline with fitted tables", jpegFile(rgb, side, side, 3, 90, {false, true, false})},
        {"grey with fitted tables", jpegFile(grey, side, side, 1, 90, {false, true, false})},
        {"progressive", jpegFile(rgb, side, side, 3, 90, {true, true, false})},
        {"progressive grey", jpegFile(grey, side, side, 1, 90, {true, true, false})},
        // 1 bit a block and some bytes for the runs that end the blocks.
        {"progressive of one DC scan", jpegFile(rgb, side, side, 3, 90, {true, true, false, 0, true})},
        {"progressive grey of one DC scan", jpegFile(grey, side, side, 1, 90, {true, true, false, 0, true})},
        // The scans run on past each restart marker.
        {"baseline with restarts", jpegFile(rgb, side, side, 3, 90, {false, true, false, 1})},
        // Arithmetic coding packs one colour into a few hundred bytes at any size.
        {"arithmetic", jpegFile(rgb, side, side, 3, 90, {false, false, true})},
    };
    for (const LoadCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto image = decodeImage(c.file);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->getWidth(), side);
        EXPECT_EQ(image->getHeight(), side);
    }
}

TEST(ImageCodedDataBounds, OneRowOfBlocksPastTheFewestBitsIsRefused)
{
    const int side = 2048;
    const Bytes fitted =
        jpegFile(Bytes(std::size_t(side) * side * 3, 200), side, side, 3, 90, {false, true, false});
    // Chroma halved both ways: 256 x 256 luma blocks and 128 x 128 of each chroma take 98304 x 2 bits.
    const std::size_t scans = scanDataBytes(fitted);
    ASSERT_GE(scans, 24576u);
    // 16 rows more add a row of 256 luma and 128 of each chroma blocks: 99072 x 2 bits, 24768 bytes.
    ASSERT_LT(scans, 24768u);
    expectRefusedCheaply({"one row of blocks more", jpegWithSize(fitted, side, side + 16), tooFew(scans, 2048, 2064)});
}

// A 16 x 16 TIFF of one colour in one strip at the compression, claiming 8000 x 8000 pixels.
ClaimCase tiffClaim(const std::string& name, const SolidTiffShape& shape)
{
    const Bytes small = solidTiff(shape, "claim.tif");
    Bytes claim = small;
    for (const std::uint16_t tag : {TIFFTAG_IMAGEWIDTH, TIFFTAG_IMAGELENGTH, TIFFTAG_ROWSPERSTRIP})
        claim = withTiffValue(claim, tag, 8000);
    // An uncompressed strip's count too short for its rows is not believed: libtiff takes the strip
    // to run to the end of the file.
    const std::size_t there = shape.compression == COMPRESSION_NONE
                                  ? small.size() - tiffValue(small, TIFFTAG_STRIPOFFSETS)
                                  : tiffValue(small, TIFFTAG_STRIPBYTECOUNTS);
    return {name, claim, tooFew(there, 8000, 8000)};
}

SolidTiffShape sixteenSquare(std::uint16_t compression, std::uint16_t samples, std::uint16_t bits)
{
    return {compression, 16, 16, samples, bits, 0x5A};
}

TEST(ImageCodedDataBounds, ATiffWhoseStripsCannotHoldItsSizeIsRefusedAtEveryCompression)
{
    // The bytes from the LZW strip to the end of its file: all a count past the end can have.
    const Bytes lzw = solidTiff(sixteenSquare(COMPRESSION_LZW, 4, 8), "lzw.tif");
    const std::size_t lzwRest = lzw.size() - tiffValue(lzw, TIFFTAG_STRIPOFFSETS);
    const std::vector<ClaimCase> cases = {
        tiffClaim("uncompressed", sixteenSquare(COMPRESSION_NONE, 4, 8)),
        tiffClaim("LZW", sixteenSquare(COMPRESSION_LZW, 4, 8)),
        tiffClaim("Adobe deflate", sixteenSquare(COMPRESSION_ADOBE_DEFLATE, 4, 8)),
        tiffClaim("deflate", sixteenSquare(COMPRESSION_DEFLATE, 1, 8)),
        tiffClaim("PackBits", sixteenSquare(COMPRESSION_PACKBITS, 3, 8)),
        tiffClaim("JPEG", sixteenSquare(COMPRESSION_JPEG, 3, 8)),
        tiffClaim("CCITT run lengths", sixteenSquare(COMPRESSION_CCITTRLE, 1, 1)),
        tiffClaim("CCITT Group 3", sixteenSquare(COMPRESSION_CCITTFAX3, 1, 1)),
        tiffClaim("CCITT Group 4", sixteenSquare(COMPRESSION_CCITTFAX4, 1, 1)),
        tiffClaim("LZMA", sixteenSquare(COMPRESSION_LZMA, 4, 8)),
        tiffClaim("zstd", sixteenSquare(COMPRESSION_ZSTD, 4, 8)),
        {"a strip counting bytes past the end of the file",
         withTiffValue(tiffClaim("", sixteenSquare(COMPRESSION_LZW, 4, 8)).file, TIFFTAG_STRIPBYTECOUNTS, 0x7FFFFFFF),
         tooFew(lzwRest, 8000, 8000)},
        {"past the pixel cap",
         withTiffValue(withTiffValue(solidTiff(sixteenSquare(COMPRESSION_NONE, 1, 8), "cap.tif"),
                                     TIFFTAG_IMAGEWIDTH, 65535),
                       TIFFTAG_IMAGELENGTH, 65535),
         "is 65535 x 65535 pixels, past the 67108864 a picture may have"},
    };
    for (const ClaimCase& c : cases)
        expectRefusedCheaply(c);
}

TEST(ImageCodedDataBounds, TheMostCompressibleTiffsStillLoad)
{
    const int side = 2048;
    struct LoadCase
    {
        const char* name;
        SolidTiffShape shape;
    };
    // White, which the coders pack furthest; Group 4 codes a white row in one bit.
    const std::vector<LoadCase> cases = {
        {"LZW", {COMPRESSION_LZW, side, side, 4, 8, 255}},
        {"Adobe deflate", {COMPRESSION_ADOBE_DEFLATE, side, side, 4, 8, 255}},
        {"deflate, one byte a pixel", {COMPRESSION_DEFLATE, side, side, 1, 8, 255}},
        {"PackBits", {COMPRESSION_PACKBITS, side, side, 4, 8, 255}},
        {"JPEG", {COMPRESSION_JPEG, side, side, 3, 8, 255}},
        {"CCITT Group 4", {COMPRESSION_CCITTFAX4, side, side, 1, 1, 255}},
        {"CCITT Group 3", {COMPRESSION_CCITTFAX3, side, side, 1, 1, 255}},
        {"LZMA", {COMPRESSION_LZMA, side, side, 4, 8, 255}},
        {"zstd", {COMPRESSION_ZSTD, side, side, 4, 8, 255}},
        {"zstd, one bit a pixel", {COMPRESSION_ZSTD, side, side, 1, 1, 255}},
    };
    for (const LoadCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Bytes file = solidTiff(c.shape, "flat.tif");
        ImagePtr image(new tesmo::Image);
        ASSERT_TRUE(image->initWithImageData(file.data(), static_cast<ssize_t>(file.size()))) << image->getFailure();
        EXPECT_EQ(image->getWidth(), side);
        EXPECT_EQ(image->getHeight(), side);
        EXPECT_EQ(pixelsOf(*image)[0], 255);
    }
}

// The files of one colour that reach their coding's best case, claiming the fewest rows more than
// that best case lets their strip hold: 64 bytes of PackBits for a byte, a Group 4 row a bit, 1032
// bytes of deflate for a byte, 32768 of zstd.
TEST(ImageCodedDataBounds, AClaimJustPastACodingsBestCaseIsRefused)
{
    const int side = 2048;
    struct EdgeCase
    {
        const char* name;
        SolidTiffShape shape;
        // Bytes one row unpacks to, and how many a stored byte may give.
        std::uint64_t rowBytes;
        std::uint64_t ratio;
    };
    const std::vector<EdgeCase> cases = {
        {"PackBits", {COMPRESSION_PACKBITS, side, side, 4, 8, 255}, side * 4, 64},
        {"deflate", {COMPRESSION_DEFLATE, side, side, 1, 8, 255}, side, 1032},
        {"zstd", {COMPRESSION_ZSTD, side, side, 4, 8, 255}, side * 4, 32768},
        // One bit a row whatever its width: 8 rows a byte.
        {"CCITT Group 4", {COMPRESSION_CCITTFAX4, side, side, 1, 1, 255}, 1, 8},
    };
    for (const EdgeCase& c : cases)
    {
        const Bytes file = solidTiff(c.shape, "edge.tif");
        const std::uint32_t stored = tiffValue(file, TIFFTAG_STRIPBYTECOUNTS);
        // The fewest rows whose bytes, at the ratio, need more than the strip holds.
        const auto rows = static_cast<std::uint32_t>(std::uint64_t(stored) * c.ratio / c.rowBytes + 1);
        ASSERT_GE(rows, std::uint32_t(side)) << c.name;
        Bytes claim = withTiffValue(withTiffValue(file, TIFFTAG_IMAGELENGTH, rows), TIFFTAG_ROWSPERSTRIP, rows);
        expectRefusedCheaply({c.name, claim, tooFew(stored, side, rows)});
    }
}

} // namespace
} // namespace coded_data_bounds_test
