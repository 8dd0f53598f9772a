/*
 * Builds PVR version 2 and version 3 files in memory, decodes them through decodeImage and
 * compares the resulting image's format, size, mipmap levels and alpha flag with values worked out
 * by hand. What loads depends on the GPU as well as the file, so tests that need a certain
 * capability hold a ScopedGpuSupport while they decode, and a refused file shows up as a null
 * image. The last test skips files and asks the two code-to-format lookups directly.
 */
#include "platform/PVRFormat.h"

#include "ContainerFixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <numeric>
#include <optional>

namespace
{

using namespace tesmo::test;

using tesmo::ImageGpuSupport;
using tesmo::test::Bytes;
using tesmo::test::decodeImage;
using tesmo::test::ScopedGpuSupport;
using PixelFormat = tesmo::Texture2D::PixelFormat;

// Gathers the byte length of each level in order, so that one comparison checks both how many
// levels there are and how long each is.
std::vector<int> levelLengths(tesmo::Image& image)
{
    std::vector<int> lengths;
    for (int i = 0; i < image.getNumberOfMipmaps(); ++i)
    {
        lengths.push_back(image.getMipmaps()[i].len);
    }
    return lengths;
}

// Version 2 pixel format codes, the same numbers that the version2 table in the last test pairs
// with texture formats.
constexpr std::uint32_t kRGBA8888 = 0x12;
constexpr std::uint32_t kPVRTC4 = 0x19;
constexpr std::uint32_t kBGRA8888 = 0x1A;
constexpr std::uint32_t kA8 = 0x1B;
constexpr auto kV3RGBA8888 = static_cast<std::uint64_t>(tesmo::PVR3TexturePixelFormat::RGBA8888);

TEST(PVRv2, OneLevelOfRgba8888)
{
    // The last two arguments are the data length the header declares and the bytes that really
    // follow it. Here both are 256 × 128 × 4 = 131072, which leaves no room for a second level.
    const auto image = decodeImage(pvr2File(256, 128, kRGBA8888, 131072, 131072));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getFileType(), tesmo::Image::Format::PVR);
    EXPECT_EQ(image->getRenderFormat(), PixelFormat::RGBA8888);
    EXPECT_EQ(image->getWidth(), 256);
    EXPECT_EQ(image->getHeight(), 128);
    EXPECT_EQ(image->getNumberOfMipmaps(), 1);
    EXPECT_EQ(image->getDataLen(), 131072);
    EXPECT_EQ(levelLengths(*image), std::vector<int>{131072});
    EXPECT_EQ(tesmo::test::pixelsOf(*image), levelBytes(131072));
    EXPECT_FALSE(image->hasPremultipliedAlpha()) << "version 2 does not say";
}

TEST(PVRv2, UncompressedChainKeepsEveryLevelDownToOnePixel)
{
    // 174764 is the sum of the nine lengths expected below. A side that reaches 1 stays there
    // while the other goes on halving: 2 × 1 takes 8 bytes, then 1 × 1 takes 4.
    const auto image = decodeImage(pvr2File(256, 128, kRGBA8888, 174764, 174764));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(levelLengths(*image), (std::vector<int>{131072, 32768, 8192, 2048, 512, 128, 32, 8, 4}));
    const auto* mipmaps = image->getMipmaps();
    // Levels lie back to back: each starts where the one before it ends, so the loop starts at 1.
    for (int i = 1; i < image->getNumberOfMipmaps(); ++i)
    {
        EXPECT_EQ(mipmaps[i].address, mipmaps[i - 1].address + mipmaps[i - 1].len);
    }
    // The ninth level, 4 bytes long, has to end exactly where the image's data ends.
    EXPECT_EQ(mipmaps[8].address + 4, image->getData() + image->getDataLen());
}

TEST(PVRv2, PvrtcLevelsCountAtLeastTwoByTwoBlocks)
{
    // The 128 bytes are four levels of 32: 8 × 8, 4 × 4, 2 × 2 and 1 × 1. Without the block
    // minimum the lengths would shrink and more levels would fit.
    ScopedGpuSupport gpu(ImageGpuSupport{.pvrtc = true});
    // 8 × 8 at 4 bits per pixel: 2 × 2 blocks of 8 bytes, and the smaller levels round up to it.
    const auto image = decodeImage(pvr2File(8, 8, kPVRTC4, 128, 128));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getRenderFormat(), PixelFormat::PVRTC4A);
    EXPECT_EQ(levelLengths(*image), (std::vector<int>{32, 32, 32, 32}));
    EXPECT_TRUE(image->isCompressed());
}

// A file together with the GPU support under which it must be refused. Empty braces for the
// support leave its flags at their defaults.
struct RefusalCase
{
    const char* name;
    Bytes file;
    ImageGpuSupport gpu;
};

TEST(PVRv2, RefusesWhatTheGpuOrTheFileCannotBack)
{
    // Flags granted here are ones the case is not about: the zero width comes with npot on, so the
    // power-of-two rule is not what refuses it. The second level needs 2 × 2 × 4 = 16 bytes but
    // the header declares 8 after the first 64, although the file holds 16. The seventeen levels
    // are complete, 65536 + 32768 + ... + 1 = 131071 bytes, so their number is what is refused.
    const std::vector<RefusalCase> cases = {
        {"pvrtc without the gpu's support", pvr2File(8, 8, kPVRTC4, 32, 32), {}},
        {"bgra8888 without the gpu's support",
         pvr2File(2, 2, kBGRA8888, 16, 16),
         {.pvrtc = true, .npot = true}},
        {"width not a power of two", pvr2File(6, 4, kRGBA8888, 96, 96), {}},
        {"code 0x14", pvr2File(4, 4, 0x14, 32, 32), {.npot = true}},
        {"no level data", pvr2File(4, 4, kRGBA8888, 0, 0), {}},
        {"level cut by the end of the file", pvr2File(4, 4, kRGBA8888, 64, 63), {}},
        {"second level cut by the data length", pvr2File(4, 4, kRGBA8888, 64 + 8, 64 + 16), {}},
        {"zero width", pvr2File(0, 4, kRGBA8888, 64, 64), {.npot = true}},
        {"seventeen levels", pvr2File(65536, 1, kA8, 131071, 131071), {}},
    };
    for (const auto& c : cases)
    {
        // Built inside the loop so that each file is decoded under its own case's support.
        ScopedGpuSupport gpu(c.gpu);
        EXPECT_EQ(decodeImage(c.file), nullptr) << c.name;
    }
}

// The counterpart of the refusals above: BGRA8888 and a width of 6 load once the matching flag is
// set. The inner block ends the first support before the second is set up.
TEST(PVRv2, AcceptsWhatTheGpuTakes)
{
    {
        ScopedGpuSupport gpu(ImageGpuSupport{.bgra8888 = true});
        const auto image = decodeImage(pvr2File(2, 2, kBGRA8888, 20, 20));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->getRenderFormat(), PixelFormat::BGRA8888);
        EXPECT_EQ(levelLengths(*image), (std::vector<int>{16, 4}));
    }
    ScopedGpuSupport gpu(ImageGpuSupport{.npot = true});
    const auto image = decodeImage(pvr2File(6, 4, kRGBA8888, 96, 96));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getWidth(), 6);
}

TEST(PVRv3, FlagBitOneMeansPremultipliedAndEitherWayItIsKnown)
{
    // Bit one has the value 2. Version 3 states the alpha either way, so hasPremultipliedAlpha is
    // true even for flags of 0, where version 2 leaves it false.
    for (const std::uint32_t flags : {0u, 2u})
    {
        const auto image = decodeImage(pvr3File(kV3RGBA8888, 2, 2, flags, 1, {}, 16));
        ASSERT_NE(image, nullptr) << flags;
        EXPECT_EQ(image->isPremultipliedAlpha(), flags == 2);
        EXPECT_TRUE(image->hasPremultipliedAlpha());
    }
}

TEST(PVRv3, SkipsMetadataAndRecordsTheDeclaredLevels)
{
    // Twelve bytes of metadata stand between header and pixels. If they were not skipped, the
    // pixels would begin with 'P' and the comparison with levelBytes(22) would fail. At two bytes
    // a pixel the three levels take 16, 4 and 2 bytes.
    const Bytes metadata = {'P', 'V', 'R', 3, 1, 2, 3, 4, 5, 6, 7, 8};
    const auto image = decodeImage(pvr3File(static_cast<std::uint64_t>(tesmo::PVR3TexturePixelFormat::LA88),
                                            4, 2, 0, 3, metadata, 16 + 4 + 2));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getRenderFormat(), PixelFormat::AI88);
    EXPECT_EQ(levelLengths(*image), (std::vector<int>{16, 4, 2}));
    EXPECT_EQ(tesmo::test::pixelsOf(*image), levelBytes(22));
}

TEST(PVRv3, RefusesWhatTheGpuOrTheFileCannotBack)
{
    const auto pvrtc = static_cast<std::uint64_t>(tesmo::PVR3TexturePixelFormat::PVRTC2BPP_RGB);
    // The unknown code is the RGBA8888 layout with its lowest byte raised by one, from 'r' to 's'.
    // Two levels of 2 × 2 need 16 + 4 = 20 bytes, one more than the 19 given. The seventeen levels
    // of one pixel have all their 68 bytes, so again the count is what is refused.
    const std::vector<RefusalCase> cases = {
        {"pvrtc without the gpu's support", pvr3File(pvrtc, 16, 8, 0, 1, {}, 32), {}},
        {"unknown pixel format", pvr3File(0x0808080861626773ULL, 2, 2, 0, 1, {}, 16), {}},
        {"metadata past the end", pvr3File(kV3RGBA8888, 1, 1, 0, 1, Bytes(8), 0), {}},
        {"level past the end", pvr3File(kV3RGBA8888, 2, 2, 0, 2, {}, 19), {}},
        {"seventeen levels", pvr3File(kV3RGBA8888, 1, 1, 0, 17, {}, 17 * 4), {}},
    };
    for (const auto& c : cases)
    {
        ScopedGpuSupport gpu(c.gpu);
        EXPECT_EQ(decodeImage(c.file), nullptr) << c.name;
    }
    // The first file refused above loads once PVRTC is supported, which shows that the GPU flag
    // alone decided. 16 × 8 pixels at 2 bits each take 32 bytes.
    ScopedGpuSupport gpu(ImageGpuSupport{.pvrtc = true});
    const auto image = decodeImage(pvr3File(pvrtc, 16, 8, 0, 1, {}, 32));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getRenderFormat(), PixelFormat::PVRTC2);
}

// The 64-bit version-3 code of an uncompressed layout: up to four channel letters in the low four
// bytes, the bits of each channel in the high four, as a file stores them.
constexpr std::uint64_t v3Layout(const char (&letters)[5], std::array<std::uint8_t, 4> bits)
{
    // Both loops run from the last channel to the first, so the first channel ends up in the
    // lowest byte of its half. Bits go in first because the four letters then shift them into the
    // high half: "rgba" with 8 bits each gives 0x0808080861626772. Missing channels need explicit
    // zero letters, since the parameter takes arrays of exactly five characters.
    std::uint64_t code = 0;
    for (int i = 3; i >= 0; --i)
        code = (code << 8) | bits[static_cast<std::size_t>(i)];
    for (int i = 3; i >= 0; --i)
        code = (code << 8) | static_cast<std::uint8_t>(letters[i]);
    return code;
}

TEST(PVRFormats, TablesMapEveryLayoutWithATextureFormat)
{
    // 0x14 lies inside the range but has no texture format; 0x0F and 0x1C are the codes just
    // outside its two ends.
    const struct
    {
        std::uint32_t code;
        std::optional<PixelFormat> format;
    } version2[] = {
        {0x10, PixelFormat::RGBA4444}, {0x11, PixelFormat::RGB5A1}, {0x12, PixelFormat::RGBA8888},
        {0x13, PixelFormat::RGB565},   {0x14, std::nullopt},        {0x15, PixelFormat::RGB888},
        {0x16, PixelFormat::I8},       {0x17, PixelFormat::AI88},   {0x18, PixelFormat::PVRTC2A},
        {0x19, PixelFormat::PVRTC4A},  {0x1A, PixelFormat::BGRA8888}, {0x1B, PixelFormat::A8},
        {0x0F, std::nullopt},          {0x1C, std::nullopt},
    };
    for (const auto& row : version2)
        EXPECT_EQ(tesmo::pvr2RenderFormat(row.code), row.format) << std::hex << row.code;

    // Codes 0 to 3 have an empty high half and name PVRTC formats, and 4 is the first such code
    // without a match. The last two rows show that channel order and bit counts must both fit:
    // "argb" is not taken for "rgba", nor 8-8-8-0 for 8-8-8-8.
    const struct
    {
        std::uint64_t code;
        std::optional<PixelFormat> format;
    } version3[] = {
        {v3Layout("bgra", {8, 8, 8, 8}), PixelFormat::BGRA8888},
        {v3Layout("rgba", {8, 8, 8, 8}), PixelFormat::RGBA8888},
        {v3Layout("rgba", {4, 4, 4, 4}), PixelFormat::RGBA4444},
        {v3Layout("rgba", {5, 5, 5, 1}), PixelFormat::RGB5A1},
        {v3Layout("rgb\0", {5, 6, 5, 0}), PixelFormat::RGB565},
        {v3Layout("rgb\0", {8, 8, 8, 0}), PixelFormat::RGB888},
        {v3Layout("a\0\0\0", {8, 0, 0, 0}), PixelFormat::A8},
        {v3Layout("l\0\0\0", {8, 0, 0, 0}), PixelFormat::I8},
        {v3Layout("la\0\0", {8, 8, 0, 0}), PixelFormat::AI88},
        {0, PixelFormat::PVRTC2},
        {1, PixelFormat::PVRTC2A},
        {2, PixelFormat::PVRTC4},
        {3, PixelFormat::PVRTC4A},
        {4, std::nullopt},
        {v3Layout("argb", {8, 8, 8, 8}), std::nullopt},
        {v3Layout("rgba", {8, 8, 8, 0}), std::nullopt},
    };
    for (const auto& row : version3)
        EXPECT_EQ(tesmo::pvr3RenderFormat(row.code), row.format) << std::hex << row.code;
}

} // namespace
