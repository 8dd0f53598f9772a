/*
 * Checks PKM headers and the decoding of ETC1 pictures to RGB888. Header cases go straight to the
 * etc1_pkm functions, while whole files go through decodeImage, whose pixels are compared with
 * etc1_decode_image run on the same blocks. Refused files must give a null image.
 */
#include "platform/PKMFormat.h"

#include "ContainerFixtures.h"

#include <gtest/gtest.h>

namespace
{

using namespace tesmo::test;

using tesmo::ImageGpuSupport;
using tesmo::test::Bytes;
using tesmo::test::decodeImage;
using tesmo::test::ScopedGpuSupport;
using PixelFormat = tesmo::Texture2D::PixelFormat;

// Two ETC1 blocks of different colours.
const Bytes kBlocks = {0x87, 0x03, 0xF8, 0xE3, 0x80, 0x01, 0x00, 0x11,
                       0x44, 0x88, 0xCC, 0x02, 0x00, 0xFF, 0x0F, 0x00};

TEST(PKMHeader, EncodedSizesMayExceedTheSizesByThreeAtMost)
{
    struct Case
    {
        const char* name;
        Bytes header;
        bool valid;
    };
    // The version is two characters, so a '1' at byte 5 turns 10 into 11. Byte 7 is the low byte
    // of the format field.
    Bytes wrongVersion = pkmHeader(8, 4, 8, 4);
    wrongVersion[5] = '1';
    Bytes mipmapFormat = pkmHeader(8, 4, 8, 4);
    mipmapFormat[7] = 1;
    const std::vector<Case> cases = {
        {"exact sizes", pkmHeader(8, 4, 8, 4), true},
        {"width plus 3", pkmHeader(8, 4, 5, 4), true},
        {"width plus 4", pkmHeader(8, 4, 4, 4), false},
        {"width below the width", pkmHeader(4, 4, 5, 4), false},
        {"height plus 3", pkmHeader(4, 8, 4, 5), true},
        {"height plus 4", pkmHeader(4, 8, 4, 4), false},
        {"height below the height", pkmHeader(4, 4, 4, 5), false},
        {"version 11", wrongVersion, false},
        {"another format", mipmapFormat, false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(tesmo::etc1_pkm_is_valid(c.header.data()), c.valid) << c.name;
    }
    // The getters must return the picture's own size, not the encoded 260 x 8. 257 does not fit in
    // one byte, so the field's high byte has to count too.
    const Bytes header = pkmHeader(260, 8, 257, 6);
    EXPECT_EQ(tesmo::etc1_pkm_get_width(header.data()), 257u);
    EXPECT_EQ(tesmo::etc1_pkm_get_height(header.data()), 6u);
}

TEST(PKMFormat, DecodesTheBlocksToRgb888)
{
    const auto image = decodeImage(pkmFile(7, 3, kBlocks));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getFileType(), tesmo::Image::Format::ETC);
    EXPECT_EQ(image->getRenderFormat(), PixelFormat::RGB888);
    EXPECT_EQ(image->getWidth(), 7);
    EXPECT_EQ(image->getHeight(), 3);
    // 7 x 3 is encoded as 8 x 4, two blocks of 8 bytes, but the rows come out cropped to 21 bytes
    // with no padding.
    Bytes expected(7 * 3 * 3);
    ASSERT_EQ(tesmo::etc1_decode_image(kBlocks.data(), kBlocks.size(), expected.data(), expected.size(), 7, 3,
                                       3, 7 * 3),
              0);
    EXPECT_EQ(tesmo::test::pixelsOf(*image), expected);
}

TEST(PKMFormat, RefusesMissingBlocksAnEmptySizeAndAGpuPath)
{
    // 15 bytes cannot hold the two blocks that 7 x 3 needs. This check and the zero width come
    // before the GPU override, so it cannot be what refuses them.
    EXPECT_EQ(decodeImage(pkmFile(7, 3, Bytes(kBlocks.begin(), kBlocks.end() - 1))), nullptr);
    EXPECT_EQ(decodeImage(pkmFile(0, 3, kBlocks)), nullptr);
    // Nothing can upload ETC1 compressed, so a GPU that takes it leaves no path.
    ScopedGpuSupport gpu(ImageGpuSupport{.etc = true});
    EXPECT_EQ(decodeImage(pkmFile(7, 3, kBlocks)), nullptr);
}

} // namespace
