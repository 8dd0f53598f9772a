/*
 * Feeds Image small files built in memory and checks how their format is recognised, which texture
 * format and pixels they decode to, and whether alpha ends up premultiplied. Recognition comes
 * first, from the leading bytes and the length; bytes of no known format are tried as TGA. CCZ and
 * gzip envelopes are unpacked before that, within a limit drawn from the picture header inside.
 * Most tests go through decodeImage, which gives null on failure, while those on state left behind
 * use an Image directly. The file test changes the shared FileUtils search paths and resets them.
 */
#include "platform/Image.h"

#include "ContainerFixtures.h"
#include "platform/FileUtils.h"
#include "platform/PixelConversions.h"
#include "platform/WrappedImageBound.h"
#include "support/HeapAllocationMeter.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace tesmo::test;

using tesmo::Image;
using tesmo::test::Bytes;
using PixelFormat = tesmo::Texture2D::PixelFormat;

using tesmo::test::decodeImage;
using tesmo::test::ImagePtr;
using tesmo::test::pixelsOf;

// ---- Recognition ----

struct DetectionCase
{
    const char* name;
    Bytes bytes;
    Image::Format expected;
};

// Just enough for recognition: a version 2 header is 52 bytes with its tag at byte 44. The rest
// stays zero, so this would not serve as a picture to decode.
Bytes pvr2Tagged()
{
    Bytes bytes(52, 0);
    std::memcpy(bytes.data() + 44, "PVR!", 4);
    return bytes;
}

// Cases come in pairs around the shortest accepted length: 9 bytes for PNG, 5 for JPEG and TIFF,
// 13 for WebP, 52 for PVR and 16 for PKM. DDS and KTX are recognised from their tag alone. Only
// the format is decided here; none of these bytes is decoded.
TEST(ImageDetection, RecognisesEachFormatByItsFirstBytesAndLength)
{
    const Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    const Bytes pkm = {'P', 'K', 'M', ' ', '1', '0', 0, 0, 0, 7, 0, 5, 0, 4, 0, 4};
    const std::vector<DetectionCase> cases = {
        {"png signature alone is too short", png, Image::Format::UNKNOWN},
        {"png with one more byte", tesmo::test::resized(png, 9), Image::Format::PNG},
        {"four jpeg bytes", {0xFF, 0xD8, 0xFF, 0xE0}, Image::Format::UNKNOWN},
        {"five jpeg bytes", {0xFF, 0xD8, 0xFF, 0xE0, 0x00}, Image::Format::JPG},
        {"little-endian tiff", {'I', 'I', 0x2A, 0x00, 0x08}, Image::Format::TIFF},
        {"big-endian tiff", {'M', 'M', 0x00, 0x2A, 0x00}, Image::Format::TIFF},
        {"tiff of four bytes", {'I', 'I', 0x2A, 0x00}, Image::Format::UNKNOWN},
        {"webp of twelve bytes",
         {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'},
         Image::Format::UNKNOWN},
        {"webp of thirteen bytes",
         {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P', 0},
         Image::Format::WEBP},
        {"riff that is not webp",
         {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 0},
         Image::Format::UNKNOWN},
        {"pvr version 2", pvr2Tagged(), Image::Format::PVR},
        {"pvr version 2 of 51 bytes", tesmo::test::resized(pvr2Tagged(), 51), Image::Format::UNKNOWN},
        {"pvr version 3", tesmo::test::resized({0x50, 0x56, 0x52, 0x03}, 52), Image::Format::PVR},
        {"pkm", pkm, Image::Format::ETC},
        {"pkm of fifteen bytes", Bytes(pkm.begin(), pkm.end() - 1), Image::Format::UNKNOWN},
        {"dds", {'D', 'D', 'S'}, Image::Format::S3TC},
        {"ktx", {0xAB, 'K', 'T', 'X'}, Image::Format::ATITC},
        {"anything else", {1, 2, 3, 4, 5, 6}, Image::Format::UNKNOWN},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Image::detectFormat(c.bytes.data(), static_cast<ssize_t>(c.bytes.size())), c.expected)
            << c.name;
    }
}

TEST(ImageDetection, BytesOfNoFormatAreTriedAsTga)
{
    // Four JPEG-looking bytes are not enough for JPEG, and no TGA either.
    EXPECT_EQ(decodeImage({0xFF, 0xD8, 0xFF, 0xE0}), nullptr);

    Bytes tga(18, 0);
    tga[2] = 2;   // truecolour
    tga[12] = 2;  // width
    tga[14] = 1;  // height
    tga[16] = 24; // bits per pixel
    tga.insert(tga.end(), {1, 2, 3, 4, 5, 6});
    const auto image = decodeImage(tga);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getFileType(), Image::Format::TGA);
    EXPECT_EQ(image->getRenderFormat(), PixelFormat::RGB888);
    // TGA stores blue first, so the stored 1, 2, 3 comes out as 3, 2, 1.
    EXPECT_EQ(pixelsOf(*image), (Bytes{3, 2, 1, 6, 5, 4}));
    EXPECT_FALSE(image->isPremultipliedAlpha());

    tga[16] = 8; // an 8-bit truecolour file parses but no texture format takes it
    EXPECT_EQ(decodeImage(tga), nullptr);
}

// The length is signed, so a negative one has to be refused like zero and like a null pointer.
TEST(ImageDetection, RefusesNoBytes)
{
    Image image;
    const unsigned char byte = 0;
    EXPECT_FALSE(image.initWithImageData(nullptr, 10));
    EXPECT_FALSE(image.initWithImageData(&byte, 0));
    EXPECT_FALSE(image.initWithImageData(&byte, -1));
}

// ---- PNG ----

struct PngCase
{
    const char* name;
    tesmo::test::PngSpec spec;
    PixelFormat format;
    Bytes pixels;
    bool premultiplied;
};

TEST(ImagePng, DecodesEachColourTypeToItsTextureFormat)
{
    using tesmo::test::PngSpec;
    // The expected bytes follow from the conversions. Palette entry 0 has alpha 128, which scales
    // 200, 100, 50 to 100, 50, 25, while entry 1 has no transparency value and counts as opaque.
    // 16-bit grey keeps the high byte, so 0x1234 gives 0x12. The 1-bit row 0xA0 starts with bits
    // 1, 0, 1, widened to 255, 0, 255. Grey with alpha stays straight: 200 beside alpha 100 is
    // unchanged. Only the RGBA8888 results are premultiplied.
    const std::vector<PngCase> cases = {
        {"palette with transparency",
         PngSpec{2, 1, PNG_COLOR_TYPE_PALETTE, 8, {{0, 1}}, {{200, 100, 50}, {10, 20, 30}}, {128}, false},
         PixelFormat::RGBA8888,
         {100, 50, 25, 128, 10, 20, 30, 255},
         true},
        {"16-bit grey",
         PngSpec{2, 1, PNG_COLOR_TYPE_GRAY, 16, {{0x12, 0x34, 0xAB, 0xCD}}, {}, {}, false},
         PixelFormat::I8,
         {0x12, 0xAB},
         false},
        {"1-bit grey",
         PngSpec{3, 1, PNG_COLOR_TYPE_GRAY, 1, {{0xA0}}, {}, {}, false},
         PixelFormat::I8,
         {255, 0, 255},
         false},
        {"grey with alpha",
         PngSpec{1, 2, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {{200, 100}, {50, 0}}, {}, {}, false},
         PixelFormat::AI88,
         {200, 100, 50, 0},
         false},
        {"rgb",
         PngSpec{1, 1, PNG_COLOR_TYPE_RGB, 8, {{9, 8, 7}}, {}, {}, false},
         PixelFormat::RGB888,
         {9, 8, 7},
         false},
        {"interlaced rgba",
         PngSpec{2,
                 2,
                 PNG_COLOR_TYPE_RGB_ALPHA,
                 8,
                 {{1, 2, 3, 255, 4, 5, 6, 255}, {7, 8, 9, 255, 10, 11, 12, 255}},
                 {},
                 {},
                 true},
         PixelFormat::RGBA8888,
         {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255},
         true},
    };
    for (const auto& c : cases)
    {
        const auto image = decodeImage(tesmo::test::pngFile(c.spec));
        ASSERT_NE(image, nullptr) << c.name;
        EXPECT_EQ(image->getFileType(), Image::Format::PNG) << c.name;
        EXPECT_EQ(image->getRenderFormat(), c.format) << c.name;
        EXPECT_EQ(image->getWidth(), c.spec.width) << c.name;
        EXPECT_EQ(image->getHeight(), c.spec.height) << c.name;
        EXPECT_EQ(pixelsOf(*image), c.pixels) << c.name;
        EXPECT_EQ(image->isPremultipliedAlpha(), c.premultiplied) << c.name;
        // True for every case here, even where isPremultipliedAlpha is false, so the two queries
        // cannot stand in for each other.
        EXPECT_TRUE(image->hasPremultipliedAlpha()) << c.name;
        EXPECT_EQ(image->getNumberOfMipmaps(), 0) << c.name;
    }
}

TEST(ImagePng, DamagedFilesFail)
{
    const Bytes good = tesmo::test::rgbaPng(tesmo::test::gradient(16, 16, 4), 16, 16);
    const Bytes truncated(good.begin(), good.begin() + good.size() / 2);
    Bytes badChecksum = good;
    // Signature (8), length and type (8) and header data (13) fill bytes 0 to 28, so byte 30 lies
    // in the chunk's checksum and the header values themselves stay valid.
    badChecksum[30] ^= 0xFF; // inside IHDR
    for (const Bytes& bytes : {truncated, badChecksum})
    {
        Image image;
        EXPECT_FALSE(image.initWithPngData(bytes.data(), static_cast<ssize_t>(bytes.size())));
        // A failed decode must not leave half-filled pixels for a caller to pick up.
        EXPECT_EQ(image.getData(), nullptr);
    }
}

// ---- CCZ and gzip envelopes ----

TEST(ImageEnvelope, WrappedPngsDecodeLikeTheBareFile)
{
    const Bytes png = tesmo::test::rgbaPng(tesmo::test::gradient(8, 4, 4), 8, 4);
    const auto bare = decodeImage(png);
    ASSERT_NE(bare, nullptr);
    // 31 is zlib's window size of 15 plus 16, which asks for a gzip wrapper instead of a zlib one.
    for (const Bytes& wrapped : {cczOf(png), deflated(png, 31)})
    {
        const auto image = decodeImage(wrapped);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->getFileType(), Image::Format::PNG);
        EXPECT_EQ(image->getWidth(), 8);
        EXPECT_EQ(pixelsOf(*image), pixelsOf(*bare));
    }
}

TEST(ImageEnvelope, CorruptEnvelopesFail)
{
    const Bytes png = tesmo::test::rgbaPng(tesmo::test::gradient(8, 4, 4), 8, 4);
    Bytes ccz = cczOf(png);
    // The CCZ header takes 16 bytes, so this damages the packed stream and leaves the header
    // intact.
    ccz[20] ^= 0x5A;
    Bytes gzip = deflated(png, 31);
    gzip.resize(gzip.size() / 2);
    // A well-formed envelope around no bytes is a failure too, as there is no picture in it.
    const Bytes gzipOfNothing = deflated({}, 31);
    for (const Bytes& bytes : {ccz, gzip, gzipOfNothing})
    {
        EXPECT_EQ(decodeImage(bytes), nullptr);
    }
}

// Zeros appended to a tiny picture stand for a small file that unpacks to a very large one. A PNG
// announces its size, which allows the picture's bytes plus kRestOfFileBytes; a JPEG does not give
// its size up front and gets the flat kUnannouncedBytes. The two tail lengths below lie beyond
// these limits.
TEST(ImageEnvelope, PackedFilesUnpackOnlyAsFarAsTheirPictureMayTake)
{
    constexpr std::size_t kMiB = std::size_t(1) << 20;
    const Bytes png = tesmo::test::rgbaPng(tesmo::test::gradient(1, 1, 4), 1, 1);
    const Bytes jpeg = tesmo::test::jpegFile(tesmo::test::gradient(1, 1, 3), 1, 1, 3);
    const std::size_t pastAnnounced = tesmo::WrappedImageBound::kRestOfFileBytes + 28 * kMiB;
    const std::size_t pastUnannounced = tesmo::WrappedImageBound::kUnannouncedBytes + kMiB;
    struct Case
    {
        const char* name;
        Bytes packed;
        bool decodes;
        // What the attempt may allocate in all; none when zero.
        std::size_t allocationBound;
    };
    // The allocation bounds show when a refusal happens. A CCZ header states the unpacked length,
    // so the file is refused with less than 1 MiB allocated. The gzip file is refused part of the
    // way through, having allocated less than half of what its tail would unpack to.
    const Case cases[] = {
        {"gzip, a tail within the rest of the file", deflated(withZeroTail(png, 2 * kMiB), 31), true, 0},
        {"gzip, a tail past it", deflated(withZeroTail(png, pastAnnounced), 31), false, pastAnnounced / 2},
        {"CCZ, a tail past it, refused before inflating", cczOf(withZeroTail(png, pastAnnounced)), false, kMiB},
        {"gzip, a JPEG within the bound of pictures without a size up front", deflated(withZeroTail(jpeg, kMiB), 31),
         true, 0},
        {"gzip, a JPEG past it", deflated(withZeroTail(jpeg, pastUnannounced), 31), false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        tesmo::test::HeapAllocationMeter meter;
        meter.start();
        // The decoded image is dropped within this statement and the meter stops right after it,
        // so allocations made by the checks below are not counted.
        const bool decodes = decodeImage(c.packed) != nullptr;
        const std::size_t allocated = meter.stop();
        EXPECT_EQ(c.decodes, decodes);
        if (c.allocationBound > 0 && tesmo::test::HeapAllocationMeter::isAvailable())
        {
            EXPECT_LT(allocated, c.allocationBound);
        }
    }
}

TEST(ImageEnvelope, ThePictureHeaderDecidesHowFarItMayUnpack)
{
    using tesmo::WrappedImageBound;
    // Writes the same side as width and height into a copy of the header. PNG takes four bytes,
    // high byte first, so 100 becomes 0, 0, 0, 100; TGA takes two, low byte first, so 4096 becomes
    // 0x00, 0x10.
    const auto withSize = [](Bytes header, std::size_t widthAt, std::size_t heightAt, std::uint32_t side, bool big)
    {
        for (const std::size_t at : {widthAt, heightAt})
        {
            for (int i = 0; i < (big ? 4 : 2); ++i)
            {
                const int shift = big ? 8 * (3 - i) : 8 * i;
                header[at + i] = static_cast<std::uint8_t>(side >> shift);
            }
        }
        return header;
    };
    const Bytes png = tesmo::test::rgbaPng(tesmo::test::gradient(1, 1, 4), 1, 1);
    Bytes tga(18, 0);
    tga[2] = 2;
    tga[16] = 32;
    const std::size_t rest = WrappedImageBound::kRestOfFileBytes;
    struct Case
    {
        const char* name;
        Bytes prefix;
        std::size_t bound;
    };
    // A picture is allowed 16 bytes a pixel on top of the rest of the file, so 100 x 100 adds
    // 160,000. A side of 16384 makes 268,435,456 pixels, more than a picture may have, and such a
    // claim adds nothing: a header cannot raise its own limit by naming an absurd size. The TGA is
    // a bare 18-byte header, which shows that the bound needs no pixel data.
    const Case cases[] = {
        {"a 1 x 1 PNG", png, rest + 16},
        {"a 100 x 100 PNG", withSize(png, 16, 20, 100, true), rest + 160000},
        {"a PNG of more pixels than any reader takes", withSize(png, 16, 20, 16384, true), rest},
        {"a 4096 x 4096 TGA", withSize(tga, 12, 14, 4096, false), rest + 4096 * 4096 * 16},
        {"a JPEG", tesmo::test::jpegFile(tesmo::test::gradient(1, 1, 3), 1, 1, 3), WrappedImageBound::kUnannouncedBytes},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.bound, WrappedImageBound::bytesFor(c.prefix.data(), c.prefix.size()));
    }
}

// ---- Files ----

TEST(ImageFile, ReadsResolvedFilesAndKeepsTheirFullPath)
{
    const std::string name = "tesmo-image-file.png";
    const std::string path = ::testing::TempDir() + name;
    const Bytes png = tesmo::test::rgbaPng(tesmo::test::gradient(3, 2, 4), 3, 2);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
    // Opening the stream is what creates the file; it stays empty, for the check below that a file
    // without bytes is refused.
    std::ofstream(tesmo::test::tempPath("empty.png"), std::ios::binary).flush();

    Image absolute;
    EXPECT_TRUE(absolute.initWithImageFile(path));
    EXPECT_EQ(absolute.getFilePath(), path);
    EXPECT_EQ(absolute.getWidth(), 3);
    Image threadSafe;
    EXPECT_TRUE(threadSafe.initWithImageFileThreadSafe(path));
    EXPECT_EQ(threadSafe.getFilePath(), path);
    EXPECT_EQ(pixelsOf(threadSafe), pixelsOf(absolute));

    // Lets the bare file name resolve to the temporary folder. The image must then report the full
    // path it was found at and not the name it was asked for.
    tesmo::FileUtils::getInstance()->setSearchPaths({::testing::TempDir()});
    Image relative;
    EXPECT_TRUE(relative.initWithImageFile(name));
    EXPECT_EQ(relative.getFilePath(), path);
    EXPECT_FALSE(Image().initWithImageFile("tesmo-image-missing.png"));
    EXPECT_FALSE(Image().initWithImageFileThreadSafe(tesmo::test::tempPath("empty.png")));
    EXPECT_FALSE(Image().initWithImageFileThreadSafe(::testing::TempDir() + "no-such-folder/a.png"));
    // The search paths live in the shared instance; dropping it keeps them from reaching later
    // tests.
    tesmo::FileUtils::destroyInstance();
    std::remove(path.c_str());
    std::remove(tesmo::test::tempPath("empty.png").c_str());
}

// ---- JPEG ----

TEST(ImageJpeg, GreySourcesGiveI8AndColourSourcesRGB888)
{
    struct Case
    {
        int components;
        PixelFormat format;
    };
    for (const Case c : {Case{1, PixelFormat::I8}, Case{3, PixelFormat::RGB888}})
    {
        // Smooth pixels at quality 100 keep the loss small, so the average difference can be held
        // to 4 for grey and colour alike.
        const Bytes pixels = tesmo::test::gradient(16, 8, c.components);
        const auto image = decodeImage(tesmo::test::jpegFile(pixels, 16, 8, c.components, 100));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->getFileType(), Image::Format::JPG);
        EXPECT_EQ(image->getRenderFormat(), c.format);
        EXPECT_EQ(image->getWidth(), 16);
        EXPECT_EQ(image->getHeight(), 8);
        EXPECT_FALSE(image->isPremultipliedAlpha());
        // Colour JPEGs halve the chroma resolution, which costs a little on a picture this small.
        EXPECT_LE(tesmo::test::meanDifference(pixelsOf(*image), pixels), 4.0) << c.components;
    }
}

TEST(ImageJpeg, GarbageAfterTheMarkerFails)
{
    Bytes bytes = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0};
    // Padding to 64 bytes gets past the length check, so the bytes are recognised as JPEG and the
    // failure comes from decoding them.
    bytes.resize(64, 0x55);
    EXPECT_EQ(decodeImage(bytes), nullptr);
}

// ---- TIFF and WebP ----

TEST(ImageTiff, ReadsPremultipliedRgba8888)
{
    // The alphas cover half, opaque, fully transparent and a quarter, so both ends of the scaling
    // are exercised along with values that need rounding.
    const Bytes straight = {200, 100, 50, 128, 10, 20, 30, 255, 90, 80, 70, 0, 255, 255, 255, 64};
    const auto image = decodeImage(tesmo::test::tiffFile(straight, 2, 2, "rgba.tif"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getFileType(), Image::Format::TIFF);
    EXPECT_EQ(image->getRenderFormat(), PixelFormat::RGBA8888);
    EXPECT_TRUE(image->isPremultipliedAlpha());
    Bytes premultiplied = straight;
    tesmo::premultiplyRgba(premultiplied.data(), 4);
    // Allows a difference of 1, since the TIFF reader and premultiplyRgba may round differently.
    EXPECT_LE(tesmo::test::largestDifference(pixelsOf(*image), premultiplied), 1);
}

TEST(ImageTiff, TruncatedFileFails)
{
    const Bytes good = tesmo::test::tiffFile(tesmo::test::gradient(8, 8, 4), 8, 8, "cut.tif");
    // Forty bytes still carry the TIFF signature and pass recognition, so it is the TIFF reader
    // that has to refuse them.
    EXPECT_EQ(decodeImage(Bytes(good.begin(), good.begin() + 40)), nullptr);
}

TEST(ImageWebp, ReadsStraightRgba8888)
{
    const Bytes pixels = tesmo::test::gradient(5, 3, 4);
    const auto image = decodeImage(tesmo::test::webpFile(pixels, 5, 3));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getFileType(), Image::Format::WEBP);
    EXPECT_EQ(image->getRenderFormat(), PixelFormat::RGBA8888);
    EXPECT_FALSE(image->isPremultipliedAlpha());
    // Exact equality holds only because the fixture's file is lossless. The colours stay straight,
    // unlike those of RGBA PNG and TIFF files, so callers must ask isPremultipliedAlpha and not
    // assume it from the pixel format.
    EXPECT_EQ(pixelsOf(*image), pixels);

    const Bytes file = tesmo::test::webpFile(pixels, 5, 3);
    EXPECT_EQ(decodeImage(Bytes(file.begin(), file.begin() + file.size() - 8)), nullptr);
}

// ---- Raw pixels and premultiplication ----

TEST(ImageRaw, CopiesRgbaPixelsOfANonEmptySize)
{
    const Bytes pixels = {200, 100, 50, 128, 1, 2, 3, 4};
    Image image;
    // Two pixels by one need 2 x 1 x 4 = 8 bytes: an empty side is refused, and so is a buffer of
    // 7.
    EXPECT_FALSE(image.initWithRawData(pixels.data(), 8, 2, 0, 8));
    EXPECT_FALSE(image.initWithRawData(pixels.data(), 8, 0, 1, 8));
    EXPECT_FALSE(image.initWithRawData(pixels.data(), 7, 2, 1, 8)) << "shorter than the pixels";
    ASSERT_TRUE(image.initWithRawData(pixels.data(), 8, 2, 1, 8, true));
    EXPECT_EQ(pixelsOf(image), pixels);
    EXPECT_EQ(image.getRenderFormat(), PixelFormat::RGBA8888);
    EXPECT_TRUE(image.isPremultipliedAlpha());
    EXPECT_EQ(image.getFileType(), Image::Format::UNKNOWN);
    EXPECT_EQ(image.getBitPerPixel(), 32);
    EXPECT_TRUE(image.hasAlpha());
    EXPECT_FALSE(image.isCompressed());

    // A refused second initialisation leaves nothing of the first behind.
    EXPECT_FALSE(image.initWithRawData(pixels.data(), 8, 2, 0, 8));
    EXPECT_EQ(image.getData(), nullptr);
    EXPECT_EQ(image.getDataLen(), 0);
    EXPECT_EQ(image.getWidth(), 0);
    EXPECT_EQ(image.getRenderFormat(), PixelFormat::NONE);
}

TEST(ImageRaw, PremultipliedAlphaScalesColoursByAlpha)
{
    const Bytes pixels = {200, 100, 50, 128, 255, 255, 255, 0, 7, 8, 9, 255};
    Image image;
    ASSERT_TRUE(image.initWithRawData(pixels.data(), 12, 3, 1, 8, false));
    image.premultipliedAlpha();
    EXPECT_TRUE(image.isPremultipliedAlpha());
    // Alpha 128 takes 200 to 100, alpha 0 turns white into black, and alpha 255 changes nothing.
    // The alpha bytes themselves are kept.
    EXPECT_EQ(pixelsOf(image), (Bytes{100, 50, 25, 128, 0, 0, 0, 0, 7, 8, 9, 255}));
}

// These queries may be made before any initialisation and must then answer zero or no, without a
// pixel format to look up.
TEST(ImageQueries, AnEmptyImageHasNoFormat)
{
    Image image;
    EXPECT_EQ(image.getBitPerPixel(), 0);
    EXPECT_FALSE(image.hasAlpha());
    EXPECT_FALSE(image.isCompressed());
}

} // namespace
