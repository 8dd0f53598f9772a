/*
 * Feeds hand-made DXT1, DXT3 and DXT5 blocks to the decoder and compares the RGBA bytes that come
 * out. Single blocks go through s3tc_decode_block, which fills 16 pixels; whole images go through
 * s3tc_decode, which also takes buffer lengths and a size in pixels. Expected colours follow the
 * decoder's integer arithmetic, so a full five-bit channel reads 248 and not 255.
 */
#include "platform/S3TCDecoder.h"

#include "platform/BlockDecoderFixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace
{

using tesmo::test::colourBlock;
using tesmo::test::kUntouched;
using tesmo::test::pixel;
using tesmo::s3tc_decode;
using tesmo::s3tc_decode_block;
using tesmo::S3TCDecodeFlag;

using Rgba = std::array<int, 4>;
using Pixels = std::array<std::uint8_t, 64>;

// Colours in 5-6-5 bits. As numbers kRed is greater than kBlue, and the tests use that to choose a
// block's mode by the order of the two.
constexpr std::uint16_t kRed = 0xF800;
constexpr std::uint16_t kBlue = 0x001F;

// DXT3 and DXT5 blocks are 16 bytes, the 8 of alpha before the 8 of colour.
std::vector<std::uint8_t> withAlpha(std::vector<std::uint8_t> alphaBlock,
                                    const std::vector<std::uint8_t>& colour)
{
    alphaBlock.insert(alphaBlock.end(), colour.begin(), colour.end());
    return alphaBlock;
}

Pixels decodeBlock(const std::vector<std::uint8_t>& block, S3TCDecodeFlag flag)
{
    Pixels out{};
    EXPECT_TRUE(s3tc_decode_block(block.data(), out.data(), flag));
    return out;
}

TEST(S3TCDecoder, Dxt1ThreeColourModeHasTransparentBlack)
{
    // c0 <= c1: c0, c1, their average, transparent black.
    const Pixels out = decodeBlock(colourBlock(kBlue, kRed, {0, 1, 2, 3}), S3TCDecodeFlag::DXT1);
    EXPECT_EQ(pixel(out.data(), 0), (Rgba{0, 0, 248, 255}));
    EXPECT_EQ(pixel(out.data(), 1), (Rgba{248, 0, 0, 255}));
    EXPECT_EQ(pixel(out.data(), 2), (Rgba{124, 0, 124, 255}));
    EXPECT_EQ(pixel(out.data(), 3), (Rgba{0, 0, 0, 0}));
}

TEST(S3TCDecoder, Dxt1FourColourModeMixesInThirds)
{
    // c0 > c1: index 2 is (2 × c0 + c1) × 21 >> 6, index 3 (c0 + 2 × c1) × 21 >> 6, per channel.
    const Pixels out = decodeBlock(colourBlock(kRed, kBlue, {2, 3}), S3TCDecodeFlag::DXT1);
    EXPECT_EQ(pixel(out.data(), 0), (Rgba{162, 0, 81, 255}));
    EXPECT_EQ(pixel(out.data(), 1), (Rgba{81, 0, 162, 255}));
}

TEST(S3TCDecoder, WidensGreenWithItsTopBits)
{
    // Six-bit green 63 widens to 252 and its top bits fill the low two, giving 255. Red and blue
    // keep zeros in their low three bits and stop at 248.
    const Pixels out = decodeBlock(colourBlock(0xFFFF, 0x07E0), S3TCDecodeFlag::DXT1);
    EXPECT_EQ(pixel(out.data(), 0), (Rgba{248, 255, 248, 255}));
}

TEST(S3TCDecoder, Dxt3TakesExplicitAlphaAndAlwaysFourColours)
{
    // Pixel 0 alpha 0, pixel 1 alpha 15 × 17, pixel 2 alpha 5 × 17; c0 <= c1 still mixes in thirds.
    const auto block = withAlpha({0xF0, 0x05, 0, 0, 0, 0, 0, 0}, colourBlock(kBlue, kRed, {3, 3, 3}));
    const Pixels out = decodeBlock(block, S3TCDecodeFlag::DXT3);
    EXPECT_EQ(pixel(out.data(), 0), (Rgba{162, 0, 81, 0}));
    EXPECT_EQ(pixel(out.data(), 1), (Rgba{162, 0, 81, 255}));
    EXPECT_EQ(pixel(out.data(), 2), (Rgba{162, 0, 81, 85}));
}

TEST(S3TCDecoder, Dxt5InterpolatesAlphaInBothModes)
{
    // Alpha indices: pixel 0 → 6, pixel 1 → 7, pixel 2 → 2, the rest 0.
    const std::uint8_t indices[] = {0xBE, 0, 0, 0, 0, 0};
    // The same indices are decoded with both orders of the end values, since a0 > a1 selects eight
    // steps and any other order six.
    const auto alphaBlock = [&](std::uint8_t a0, std::uint8_t a1)
    {
        std::vector<std::uint8_t> alpha = {a0, a1};
        alpha.insert(alpha.end(), std::begin(indices), std::end(indices));
        return withAlpha(alpha, colourBlock(kRed, kBlue));
    };
    struct Case
    {
        std::uint8_t a0, a1;
        int expected[4];
    };
    // With 0 and 255, index 2 is (4 × 0 + 255) / 5 = 51, and 6 and 7 are the fixed 0 and 255. With
    // 255 and 0, index 6 is 2 × 255 / 7 = 72 and index 2 is 6 × 255 / 7 = 218.
    const Case cases[] = {
        {0, 255, {0, 255, 51, 0}},    // six-step mode with 0 and 255 at the end
        {255, 0, {72, 36, 218, 255}}, // eight-step mode, index 7 = (255 + 6 × 0) / 7
    };
    for (const Case& c : cases)
    {
        const Pixels out = decodeBlock(alphaBlock(c.a0, c.a1), S3TCDecodeFlag::DXT5);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(out[4 * i + 3], c.expected[i]) << "a0 " << int(c.a0) << " pixel " << i;
        }
        EXPECT_EQ(pixel(out.data(), 0)[0], 248); // colour index 0 is c0
    }
}

TEST(S3TCDecoder, LevelsBelowFourPixelsDecodeTheirVisiblePixels)
{
    // Pixels 0, 1 and 4, 5 form the top-left 2 × 2 corner of the block.
    const auto block = colourBlock(kBlue, kRed, {1, 3, 0, 0, 2, 0});
    // The buffer holds exactly the visible pixels. Block rows are four pixels long but image rows
    // two, so block pixels 4 and 5 must land at positions 2 and 3.
    std::vector<std::uint8_t> twoByTwo(2 * 2 * 4, kUntouched);
    ASSERT_TRUE(s3tc_decode(block.data(), block.size(), twoByTwo.data(), twoByTwo.size(), 2, 2,
                            S3TCDecodeFlag::DXT1));
    EXPECT_EQ(pixel(twoByTwo.data(), 0), (Rgba{248, 0, 0, 255}));
    EXPECT_EQ(pixel(twoByTwo.data(), 1), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(pixel(twoByTwo.data(), 2), (Rgba{124, 0, 124, 255}));
    EXPECT_EQ(pixel(twoByTwo.data(), 3), (Rgba{0, 0, 248, 255}));

    std::vector<std::uint8_t> oneByOne(4, kUntouched);
    ASSERT_TRUE(s3tc_decode(block.data(), block.size(), oneByOne.data(), oneByOne.size(), 1, 1,
                            S3TCDecodeFlag::DXT1));
    EXPECT_EQ(pixel(oneByOne.data(), 0), (Rgba{248, 0, 0, 255}));
}

TEST(S3TCDecoder, WalksBlocksRowByRowAndClipsEdgeBlocks)
{
    // 6 × 5 pixels: 2 × 2 blocks, each a flat colour.
    const std::uint16_t colours[] = {kRed, kBlue, 0x07E0, 0xFFFF};
    std::vector<std::uint8_t> encoded;
    for (const std::uint16_t colour : colours)
    {
        // A second colour of 0 is below each of the four, and the indices left out select the
        // first colour, so the block is flat.
        const auto block = colourBlock(colour, 0);
        encoded.insert(encoded.end(), block.begin(), block.end());
    }
    std::vector<std::uint8_t> out(6 * 5 * 4, kUntouched);
    ASSERT_TRUE(
        s3tc_decode(encoded.data(), encoded.size(), out.data(), out.size(), 6, 5, S3TCDecodeFlag::DXT1));
    const Rgba expected[] = {{248, 0, 0, 255}, {0, 0, 248, 255}, {0, 255, 0, 255}, {248, 255, 248, 255}};
    for (int y = 0; y < 5; ++y)
    {
        for (int x = 0; x < 6; ++x)
        {
            // The right-hand blocks show two columns and the lower ones a single row. Pixel (5, 4)
            // belongs to block 1 × 2 + 1 = 3, the last one.
            EXPECT_EQ(pixel(out.data(), y * 6 + x), expected[(y / 4) * 2 + x / 4]) << x << "," << y;
        }
    }
}

TEST(S3TCDecoder, RefusesBadArgumentsWithoutWriting)
{
    const std::vector<std::uint8_t> encoded(64, 0x55);
    struct Case
    {
        const char* what;
        std::size_t encodedLength;
        std::size_t outputLength;
        int width, height;
        int flag;
    };
    // Lengths are stated below what is needed while the real buffers stay at 64 bytes. DXT5 needs
    // 16 bytes for a block; 5 × 1 pixels touch two DXT1 blocks and so need 16 as well; 4 × 4
    // pixels need 64 bytes of output.
    const Case cases[] = {
        {"unknown flag", 64, 64, 4, 4, 2},
        {"short blocks for DXT5", 15, 64, 4, 4, 5},
        {"short blocks for a partial edge block", 8, 64, 5, 1, 1},
        {"short output", 8, 63, 4, 4, 1},
        {"negative width", 64, 64, -4, 4, 1},
        {"above the pixel cap", 64, 64, 1 << 14, 1 << 14, 1},
    };
    std::vector<std::uint8_t> untouched(64, kUntouched);
    for (const Case& c : cases)
    {
        // A fresh copy of the marker bytes for each case, so that a write before the refusal would
        // show in the comparison.
        auto out = untouched;
        EXPECT_FALSE(s3tc_decode(encoded.data(), c.encodedLength, out.data(), c.outputLength, c.width,
                                 c.height, static_cast<S3TCDecodeFlag>(c.flag)))
            << c.what;
        EXPECT_EQ(out, untouched) << c.what;
    }
    Pixels block{};
    EXPECT_FALSE(s3tc_decode_block(encoded.data(), block.data(), static_cast<S3TCDecodeFlag>(4)));
}

} // namespace
