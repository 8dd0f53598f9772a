/*
 * Checks how many levels a DDS file yields, which bytes each one holds, and which files are
 * refused. The tests build a file with ddsFile and pass it through decodeImage. They compare each
 * level with what s3tc_decode makes of the same blocks or, when the GPU takes S3TC, with the block
 * bytes themselves. Levels lie end to end, and each takes whole 4 × 4 blocks of 8 bytes for DXT1
 * and 16 for DXT3 and DXT5, which is where the offsets in the tests come from.
 */
#include "platform/DDSFormat.h"

#include "ContainerFixtures.h"
#include "platform/S3TCDecoder.h"

#include <gtest/gtest.h>

namespace
{

using namespace tesmo::test;

using tesmo::ImageGpuSupport;
using tesmo::test::Bytes;
using tesmo::test::decodeImage;
using tesmo::test::levelOf;
using tesmo::test::ScopedGpuSupport;
using PixelFormat = tesmo::Texture2D::PixelFormat;

// Block data that varies with position, so a level taken from a wrong offset does not match. With
// seed 1 it starts 1, 38, 75, 113.
Bytes blocks(std::size_t length, std::uint8_t seed)
{
    Bytes bytes(length);
    for (std::size_t i = 0; i < length; ++i)
    {
        bytes[i] = static_cast<std::uint8_t>(seed + i * 37 + i / 3);
    }
    return bytes;
}

// The expected pixels of one level: only its own slice of the data goes to the decoder, and the
// output is tightly packed RGBA.
Bytes decodedLevel(const Bytes& data, std::size_t offset, std::size_t length, int width, int height,
                   tesmo::S3TCDecodeFlag flag)
{
    Bytes pixels(std::size_t(width) * height * 4);
    EXPECT_TRUE(
        tesmo::s3tc_decode(data.data() + offset, length, pixels.data(), pixels.size(), width, height, flag));
    return pixels;
}

TEST(DDSFormat, MipmapCountZeroGivesOneLevel)
{
    // 8 × 8 pixels are four DXT1 blocks, 32 bytes, so there is data for exactly one level.
    const Bytes data = blocks(4 * 8, 1);
    const auto image = decodeImage(ddsFile(8, 8, 0, "DXT1", data));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getFileType(), tesmo::Image::Format::S3TC);
    EXPECT_EQ(image->getRenderFormat(), PixelFormat::RGBA8888);
    EXPECT_EQ(image->getNumberOfMipmaps(), 1);
    EXPECT_EQ(levelOf(*image, 0), decodedLevel(data, 0, 32, 8, 8, tesmo::S3TCDecodeFlag::DXT1));
}

TEST(DDSFormat, DecodesEveryLevelInSoftware)
{
    // 8 × 4 DXT5: levels 8 × 4, 4 × 2, 2 × 1 and 1 × 1 of 2, 1, 1 and 1 blocks; the chain ends
    // there although the header declares five.
    const Bytes data = blocks(5 * 16, 9);
    const auto image = decodeImage(ddsFile(8, 4, 5, "DXT5", data));
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->getNumberOfMipmaps(), 4);
    const auto flag = tesmo::S3TCDecodeFlag::DXT5;
    EXPECT_EQ(levelOf(*image, 0), decodedLevel(data, 0, 32, 8, 4, flag));
    EXPECT_EQ(levelOf(*image, 1), decodedLevel(data, 32, 16, 4, 2, flag));
    EXPECT_EQ(levelOf(*image, 2), decodedLevel(data, 48, 16, 2, 1, flag));
    EXPECT_EQ(levelOf(*image, 3), decodedLevel(data, 64, 16, 1, 1, flag));
    // The length counts decoded pixels, not blocks: 32 + 8 + 2 + 1 = 43 pixels of 4 bytes, 172 in
    // all.
    EXPECT_EQ(image->getDataLen(), (8 * 4 + 4 * 2 + 2 * 1 + 1) * 4);
}

TEST(DDSFormat, KeepsLevelsCompressedWhenTheGpuTakesS3tc)
{
    // Must be in place before decodeImage runs, since the result depends on it.
    ScopedGpuSupport gpu(ImageGpuSupport{.s3tc = true});
    // Levels of 8 × 4, 4 × 2 and 2 × 1 take 2, 1 and 1 blocks, which is all 64 bytes.
    const Bytes data = blocks(16 * 4, 5);
    const auto image = decodeImage(ddsFile(8, 4, 3, "DXT3", data));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getRenderFormat(), PixelFormat::S3TC_DXT3);
    EXPECT_TRUE(image->isCompressed());
    EXPECT_EQ(image->getBitPerPixel(), 0);
    ASSERT_EQ(image->getNumberOfMipmaps(), 3);
    EXPECT_EQ(levelOf(*image, 0), Bytes(data.begin(), data.begin() + 32));
    EXPECT_EQ(levelOf(*image, 1), Bytes(data.begin() + 32, data.begin() + 48));
    EXPECT_EQ(levelOf(*image, 2), Bytes(data.begin() + 48, data.begin() + 64));
}

TEST(DDSFormat, RefusesUnknownKindsShortDataAndDeepChains)
{
    struct Case
    {
        const char* name;
        Bytes file;
    };
    // The length cases miss narrowly: a header of 127 bytes out of 128, 31 bytes of 32, and a
    // second level with 7 bytes of 8. The eighteen levels need 65537 blocks, 524296 bytes, so with
    // 600000 present only the depth of the chain can be the ground for refusal.
    const std::vector<Case> cases = {
        {"unknown fourcc", ddsFile(4, 4, 1, "DXT2", blocks(16, 0))},
        {"short header", tesmo::test::resized(ddsFile(4, 4, 1, "DXT1", {}), 127)},
        {"level past the end", ddsFile(8, 8, 1, "DXT1", blocks(31, 0))},
        {"second level past the end", ddsFile(8, 8, 2, "DXT1", blocks(32 + 7, 0))},
        {"zero height", ddsFile(4, 0, 1, "DXT1", blocks(8, 0))},
        // 2^17 × 1 has eighteen levels; all the data is there.
        {"eighteen levels", ddsFile(1u << 17, 1, 18, "DXT1", blocks(600000, 0))},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(decodeImage(c.file), nullptr) << c.name;
    }
}

} // namespace
