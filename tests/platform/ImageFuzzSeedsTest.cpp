// The seed files of the Image, Tga and JpegScanBound fuzz targets, built here so that each is known to
// decode, or to be refused by the bound it reaches. Run with TESMO_IMAGE_FUZZ_SEEDS=fuzz/corpus/Image,
// TESMO_TGA_FUZZ_SEEDS=fuzz/corpus/Tga and TESMO_JPEG_SCAN_FUZZ_SEEDS=fuzz/corpus/JpegScanBound to
// write them.

#include "ContainerFixtures.h"
#include "TgaFixtures.h"
#include "platform/KTXFormat.h"
#include "platform/PVRFormat.h"
#include "platform/TGALoader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace
{

using namespace tesmo::test;

// Builds the seeds that must decode, as pairs of file name and bytes. The names matter beyond the
// file system: those starting with "jpeg-" are also written to the scan bound's folder by
// ClaimSeedsAreRefusedByTheirBound, so a new JPEG seed needs that prefix to reach both targets.
std::vector<std::pair<std::string, Bytes>> seeds()
{
    const Bytes rgba = gradient(4, 4, 4);
    // A TGA header is 18 bytes with little-endian sizes, so setting only the low bytes at 12 and
    // 14 gives a 4 x 2 picture of 32-bit pixels.
    Bytes tga(18, 0);
    tga[2] = 10; // run-length truecolour
    tga[12] = 4;
    tga[14] = 2;
    tga[16] = 32;
    // Bit 5 of the descriptor byte says that rows are stored from the top down; without it the
    // first row would be the bottom one.
    tga[17] = 0x20;
    // Three packets must cover exactly 4 x 2 = 8 pixels. 0x83 has its high bit set and repeats one
    // pixel 3 + 1 = 4 times, 0x02 is followed by 2 + 1 = 3 literal pixels, and 0x80 is a run of
    // one.
    tga.insert(tga.end(),
               {0x83, 1, 2, 3, 4, 0x02, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 0x80, 17, 18, 19, 20});
    const auto la88 = static_cast<std::uint64_t>(tesmo::PVR3TexturePixelFormat::LA88);
    // Byte counts must match what the headers declare. The PVR2 chain takes 64 + 16 + 4 = 84 bytes
    // at four bytes a pixel, and the LA88 one 16 + 4 + 2 = 22 at two. Block formats round each
    // side up to 4: the 6 x 3 PKM is two 8-byte blocks, hence 16, and the DXT1 levels below 4 x 4
    // still take a whole 8-byte block. Changing a size or a level count means working out these
    // numbers again.
    return {
        {"png-palette-trns", pngFile({4,
                                      2,
                                      PNG_COLOR_TYPE_PALETTE,
                                      4,
                                      {{0x01, 0x23}, {0x32, 0x10}},
                                      {{200, 100, 50}, {0, 0, 0}, {9, 8, 7}, {255, 255, 255}},
                                      {128, 0},
                                      false})},
        {"png-grey16", pngFile({2, 2, PNG_COLOR_TYPE_GRAY, 16, {{1, 2, 3, 4}, {5, 6, 7, 8}}, {}, {}, false})},
        // Chunks the reader skips, so that mutations reach the chunk walk and its lengths.
        {"png-skipped-chunks", withChunkAfterHeader(rgbaPng(rgba, 4, 4), pngChunk("tEXt", {'k', 0, 'v'}, 3))},
        {"png-grey-alpha", pngFile({2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {{10, 20, 30, 40}}, {}, {}, false})},
        {"png-rgba-interlaced",
         pngFile({4, 4, PNG_COLOR_TYPE_RGB_ALPHA, 8, rowsOf(rgba, 4, 4, 4), {}, {}, true})},
        {"jpeg-grey", jpegFile(gradient(8, 8, 1), 8, 8, 1, 90)},
        {"jpeg-rgb", jpegFile(gradient(8, 8, 3), 8, 8, 3, 90)},
        {"tiff-rgba", tiffFile(rgba, 4, 4, "seed.tif")},
        {"webp-lossless", webpFile(rgba, 4, 4)},
        {"tga-runlength-top-first", tga},
        {"pvr2-rgba8888-chain", pvr2File(4, 4, 0x12, 84, 84)},
        {"pvr3-la88-metadata", pvr3File(la88, 4, 2, 2, 3, {'P', 'V', 'R', 3, 0, 0, 0, 0}, 22)},
        {"pkm-etc1", pkmFile(6, 3, levelBytes(16))},
        {"dds-dxt1-chain", ddsFile(8, 8, 4, "DXT1", levelBytes(32 + 8 + 8 + 8))},
        {"dds-dxt5", ddsFile(4, 4, 0, "DXT5", levelBytes(16))},
        {"ktx-atc-explicit-chain",
         ktxFile(tesmo::kGLAtcExplicitAlpha, 8, 4, 2, Bytes(8, 'k'), {levelBytes(32), levelBytes(16)})},
        {"ktx-atc-rgb", ktxFile(tesmo::kGLAtcRgb, 4, 4, 1, {}, {levelBytes(8)})},
        {"ccz-png",
         cczOf(pngFile(
             {2, 2, PNG_COLOR_TYPE_RGB, 8, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}, {}, {}, false}))},
        {"gzip-tga", deflated(tga, 31)},
        {"tga-rgba16-top-right-id", tga::fileOf(tga::cornersPicture(), {tga::Origin::TopRight, tga::Depth::Rgba16, true, 6, 0})},
        {"tga-rgb15-colour-map", tga::fileOf(tga::cornersPicture(), {tga::Origin::BottomRight, tga::Depth::Rgb15, false, 0, 2})},
        {"jpeg-progressive", jpegFile(gradient(8, 8, 3), 8, 8, 3, 90, {true, true, false})},
        {"jpeg-arithmetic", jpegFile(gradient(8, 8, 3), 8, 8, 3, 90, {false, false, true})},
        {"tiff-group4-orientation-6", solidTiff({COMPRESSION_CCITTFAX4, 8, 4, 1, 1, 0x5A, 6}, "seed-g4.tif")},
        {"tiff-deflate-orientation-7", solidTiff({COMPRESSION_ADOBE_DEFLATE, 4, 3, 4, 8, 0x5A, 7}, "seed-zip.tif")},
        {"tiff-lzw-orientation-2", solidTiff({COMPRESSION_LZW, 4, 3, 3, 8, 0x5A, 2}, "seed-lzw.tif")},
    };
}

// Files whose scans or strips are too short for the size they claim, refused before decoding.
std::vector<std::pair<std::string, Bytes>> refusedSeeds()
{
    // 8000 x 8000 is 64,000,000 pixels, under the 67,108,864 a picture may have, so the refusal
    // comes from too few bytes and not from the pixel cap. In the TIFF the rows per strip rise
    // with the height, so that a single strip still covers the 8000 rows.
    return {
        {"jpeg-claims-8000", jpegWithSize(jpegFile(gradient(8, 8, 3), 8, 8, 3, 90), 8000, 8000)},
        {"jpeg-progressive-claims-8000",
         jpegWithSize(jpegFile(gradient(8, 8, 1), 8, 8, 1, 90, {true, true, false}), 8000, 8000)},
        {"tiff-packbits-claims-8000",
         withTiffValue(withTiffValue(withTiffValue(solidTiff({COMPRESSION_PACKBITS, 4, 4, 3, 8, 0x5A}, "seed-pb.tif"),
                                                   TIFFTAG_IMAGEWIDTH, 8000),
                                     TIFFTAG_IMAGELENGTH, 8000),
                       TIFFTAG_ROWSPERSTRIP, 8000)},
    };
}

// Seeds for the TGA parser itself, which WriteSeed's TGA folder receives through TgaSeedsParse.
// They vary the corner the pixels start from, the depth and the packing; an id or a colour map
// sits between header and pixels, so the parser must step over it to find the first pixel.
std::vector<std::pair<std::string, Bytes>> tgaSeeds()
{
    const tga::Picture picture = tga::cornersPicture();
    return {
        {"truecolour16-top-right-id", tga::fileOf(picture, {tga::Origin::TopRight, tga::Depth::Rgba16, false, 6, 0})},
        {"runlength15-bottom-right", tga::fileOf(picture, {tga::Origin::BottomRight, tga::Depth::Rgb15, true, 0, 0})},
        {"runlength24-colour-map-id", tga::fileOf(picture, {tga::Origin::TopLeft, tga::Depth::Rgb24, true, 6, 2})},
    };
}

// With the environment variable unset, getenv gives null and nothing is written, so an ordinary
// test run leaves no seed files behind. A folder that is given must already exist, since an
// ofstream creates files but no folders.
void writeSeed(const char* folder, const std::string& name, const Bytes& bytes)
{
    if (folder != nullptr)
    {
        // Binary mode keeps newline bytes inside the pictures from being translated. The temporary
        // stream is destroyed at the end of the statement, which flushes and closes the file.
        std::ofstream(std::string(folder) + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
}

// Uses EXPECT, so a seed that fails is reported by name while the remaining ones are still checked
// and written.
TEST(ImageFuzzSeeds, EverySeedDecodesAndStaysSmall)
{
    const char* folder = std::getenv("TESMO_IMAGE_FUZZ_SEEDS");
    for (const auto& [name, bytes] : seeds())
    {
        EXPECT_NE(decodeImage(bytes), nullptr) << name;
        EXPECT_LE(bytes.size(), 1024u) << name;
        writeSeed(folder, name, bytes);
    }
}

TEST(ImageFuzzSeeds, ClaimSeedsAreRefusedByTheirBound)
{
    for (const auto& [name, bytes] : refusedSeeds())
    {
        // The image is built by hand because decodeImage gives only null on a refusal, while the
        // reason has to be read from the Image itself.
        ImagePtr image(new tesmo::Image);
        EXPECT_FALSE(image->initWithImageData(bytes.data(), static_cast<ssize_t>(bytes.size()))) << name;
        // A plain false could come from any check along the way; the text pins the refusal to the
        // bound these seeds are meant to reach.
        EXPECT_NE(image->getFailure().find("too few for 8000 x 8000 pixels"), std::string::npos) << name;
        EXPECT_LE(bytes.size(), 1024u) << name;
        writeSeed(std::getenv("TESMO_IMAGE_FUZZ_SEEDS"), name, bytes);
    }
    // The scan bound's own target starts from every JPEG seed.
    for (const auto& [name, bytes] : seeds())
    {
        // Searching backwards from position 0 can match only at the start of the name, so this is
        // a prefix test.
        if (name.rfind("jpeg-", 0) == 0)
            writeSeed(std::getenv("TESMO_JPEG_SCAN_FUZZ_SEEDS"), name, bytes);
    }
    // The refused JPEGs go to the scan target too, which gives it inputs on both sides of the
    // bound.
    for (const auto& [name, bytes] : refusedSeeds())
    {
        if (name.rfind("jpeg-", 0) == 0)
            writeSeed(std::getenv("TESMO_JPEG_SCAN_FUZZ_SEEDS"), name, bytes);
    }
}

TEST(ImageFuzzSeeds, TgaSeedsParse)
{
    for (const auto& [name, bytes] : tgaSeeds())
    {
        tesmo::sImageTGA* info = tesmo::tgaLoadBuffer(bytes.data(), bytes.size());
        // Fatal, because the next line reads through the pointer. A non-null result is not yet
        // success: the status must be ok as well. The caller owns the result and hands it back
        // with tgaDestroy.
        ASSERT_NE(info, nullptr) << name;
        EXPECT_EQ(info->status, tesmo::kTGAStatusOk) << name;
        tesmo::tgaDestroy(info);
        writeSeed(std::getenv("TESMO_TGA_FUZZ_SEEDS"), name, bytes);
    }
}

} // namespace
