/*
 * Checks how a KTX container of ATITC levels becomes an image. Files are built in memory from
 * patterned level bytes and passed to decodeImage. The result is compared with atitc_decode run on
 * each level alone, or with the stored bytes when the GPU takes ATITC. Malformed files must give a
 * null image.
 */
#include "platform/KTXFormat.h"

#include "ContainerFixtures.h"
#include "platform/ATITCDecoder.h"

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

// The sum wraps at 256. Levels made with different small seeds differ at each position, so
// mixed-up levels cannot compare equal.
Bytes ktxLevel(std::size_t length, std::uint8_t seed)
{
    Bytes bytes(length);
    for (std::size_t i = 0; i < length; ++i)
    {
        bytes[i] = static_cast<std::uint8_t>(seed + i * 29 + i / 5);
    }
    return bytes;
}

Bytes decodedLevel(const Bytes& level, int width, int height, tesmo::ATITCDecodeFlag flag)
{
    Bytes pixels(std::size_t(width) * height * 4);
    EXPECT_TRUE(
        tesmo::atitc_decode(level.data(), level.size(), pixels.data(), pixels.size(), width, height, flag));
    return pixels;
}

TEST(KTXFormat, SkipsKeyValuesAndImageSizesWhileDecodingEveryLevel)
{
    // A block covers 4 x 4 pixels in 16 bytes here, so 8 x 4 takes 32 bytes, while 4 x 2 and 2 x 1
    // still take one whole block each.
    const std::vector<Bytes> levels = {ktxLevel(32, 1), ktxLevel(16, 2), ktxLevel(16, 3)};
    const auto image = decodeImage(
        ktxFile(tesmo::kGLAtcExplicitAlpha, 8, 4, 3, Bytes(12, 'k'), {levels[0], levels[1], levels[2]}));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getFileType(), tesmo::Image::Format::ATITC);
    EXPECT_EQ(image->getRenderFormat(), PixelFormat::RGBA8888);
    ASSERT_EQ(image->getNumberOfMipmaps(), 3);
    const auto flag = tesmo::ATITCDecodeFlag::ATC_EXPLICIT_ALPHA;
    EXPECT_EQ(levelOf(*image, 0), decodedLevel(levels[0], 8, 4, flag));
    EXPECT_EQ(levelOf(*image, 1), decodedLevel(levels[1], 4, 2, flag));
    EXPECT_EQ(levelOf(*image, 2), decodedLevel(levels[2], 2, 1, flag));
}

TEST(KTXFormat, KeepsLevelsCompressedWhenTheGpuTakesAtitc)
{
    ScopedGpuSupport gpu(ImageGpuSupport{.atitc = true});
    // ATC RGB uses 8 bytes a block: two blocks for 8 x 4, then one for each smaller level.
    const std::vector<Bytes> levels = {ktxLevel(16, 4), ktxLevel(8, 5), ktxLevel(8, 6)};
    const auto image = decodeImage(ktxFile(tesmo::kGLAtcRgb, 8, 4, 3, {}, levels));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getRenderFormat(), PixelFormat::ATC_RGB);
    EXPECT_TRUE(image->isCompressed());
    ASSERT_EQ(image->getNumberOfMipmaps(), 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(levelOf(*image, i), levels[i]) << i;
    }
}

TEST(KTXFormat, RefusesUnknownKindsAndDataPastTheEnd)
{
    struct Case
    {
        const char* name;
        Bytes file;
    };
    const Bytes level = ktxLevel(16, 0);
    // The cut level counts 64 header bytes, 4 for the image size and 16 of data, 84 in all, so 83
    // is one byte short.
    const std::vector<Case> cases = {
        {"unknown internal format", ktxFile(0x8C94, 4, 4, 1, {}, {level})},
        {"key/value bytes past the end", ktxFile(tesmo::kGLAtcInterpolatedAlpha, 4, 4, 1, Bytes(8), {})},
        {"level past the end",
         tesmo::test::resized(ktxFile(tesmo::kGLAtcInterpolatedAlpha, 4, 4, 1, {}, {level}), 83)},
        {"second level past the end", ktxFile(tesmo::kGLAtcInterpolatedAlpha, 8, 4, 2, {}, {ktxLevel(32, 0)})},
        {"short header", tesmo::test::resized(ktxFile(tesmo::kGLAtcRgb, 4, 4, 1, {}, {}), 63)},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(decodeImage(c.file), nullptr) << c.name;
    }
    auto file = ktxFile(tesmo::kGLAtcRgb, 4, 4, 1, {}, {ktxLevel(8, 0)});
    // Offset 60 holds the key/value length. Added to the 64-byte header in 32 bits, this value
    // would wrap to 48, an offset inside the file, so a wrapped sum could pass a bounds check.
    tesmo::test::putLittle32(file, 60, 0xFFFFFFF0u);
    EXPECT_EQ(decodeImage(file), nullptr) << "key/value length near 2^32";
}

} // namespace
