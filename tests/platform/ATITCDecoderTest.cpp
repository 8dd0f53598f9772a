/*
 * Checks the ATITC decoder against hand-computed pixels, first on single 4 × 4 blocks and then on
 * whole images. The block tests build a colour block from two 16-bit endpoints and a list of
 * per-pixel indexes, decode it to RGBA and compare pixels. They cover both colour modes and both
 * kinds of alpha. The image tests cover levels smaller than a block and the refusal of bad
 * arguments.
 */
#include "platform/ATITCDecoder.h"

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
using tesmo::atitc_decode;
using tesmo::atitc_decode_block;
using tesmo::ATITCDecodeFlag;

using Rgba = std::array<int, 4>;
using Pixels = std::array<std::uint8_t, 64>;

// The top bit of the first endpoint selects the colour mode, which leaves 15 bits for its three
// five-bit fields.
constexpr std::uint16_t kModeBit = 0x8000;

// Returns the 16 RGBA pixels of one block, 64 bytes in all. A failed decode is reported but does
// not stop the test, so the pixel checks still run.
Pixels decodeBlock(const std::vector<std::uint8_t>& block, ATITCDecodeFlag flag)
{
    Pixels out{};
    EXPECT_TRUE(atitc_decode_block(block.data(), out.data(), flag));
    return out;
}

// The low field 31 widens to 31 × 8 = 0xF8 in byte 0 and also puts 4 in the middle byte, although
// the middle field is 0. The second endpoint has no such carry: the next test decodes the same
// 0x001F there with a middle byte of 0.
TEST(ATITCDecoder, FirstEndpointLowFieldAlsoFeedsTheMiddleByte)
{
    const Pixels out = decodeBlock(colourBlock(0x001F, 0), ATITCDecodeFlag::ATC_RGB);
    EXPECT_EQ(pixel(out.data(), 0), (Rgba{0xF8, 0x04, 0x00, 0xFF}));
}

TEST(ATITCDecoder, ModeClearInterpolatesBetweenTheEndpoints)
{
    // c0 high field 31 (byte 2 = 248), c1 low field 31 (byte 0 = 248); c1 sits at index 3.
    const Pixels out = decodeBlock(colourBlock(0x7C00, 0x001F, {0, 1, 2, 3}), ATITCDecodeFlag::ATC_RGB);
    EXPECT_EQ(pixel(out.data(), 0), (Rgba{0, 0, 248, 255}));
    // The mixed entries fall a little under exact thirds of 248, which would truncate to 82 and
    // 165.
    EXPECT_EQ(pixel(out.data(), 1), (Rgba{81, 0, 162, 255}));
    EXPECT_EQ(pixel(out.data(), 2), (Rgba{162, 0, 81, 255}));
    EXPECT_EQ(pixel(out.data(), 3), (Rgba{248, 0, 0, 255}));
}

TEST(ATITCDecoder, ModeSetHasZeroAndLowerExtrapolation)
{
    // c0 fields (16, 0, 16) widen to (128, 4, 128); c1 white (248, 255, 248), a quarter (62, 63, 62).
    // c0 - c1 / 4 stays at zero in the channel where it would go below.
    const std::uint16_t c0 = kModeBit | 16 << 10 | 16;
    const Pixels out = decodeBlock(colourBlock(c0, 0xFFFF, {0, 1, 2, 3}), ATITCDecodeFlag::ATC_RGB);
    // With the mode bit set, index 0 is transparent black and c0 moves to index 2, while c1 stays
    // at index 3. Index 1 is 128 - 62 = 66 in the outer channels, and 4 - 63 is held at 0 in the
    // middle.
    EXPECT_EQ(pixel(out.data(), 0), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(pixel(out.data(), 1), (Rgba{66, 0, 66, 255}));
    EXPECT_EQ(pixel(out.data(), 2), (Rgba{128, 4, 128, 255}));
    EXPECT_EQ(pixel(out.data(), 3), (Rgba{248, 255, 248, 255}));
}

TEST(ATITCDecoder, AlphaBlocksSupplyAlphaEvenForTheZeroEntry)
{
    const std::uint16_t c0 = kModeBit | 0x1F;
    // The eight alpha bytes come before the colour block. Each pixel takes four bits, low nibble
    // first: F gives pixel 0 alpha 15 × 17 = 255, and 3 gives pixel 1 alpha 3 × 17 = 51.
    auto explicitBlock = std::vector<std::uint8_t>{0x3F, 0, 0, 0, 0, 0, 0, 0};
    const auto colour = colourBlock(c0, 0, {0, 2});
    explicitBlock.insert(explicitBlock.end(), colour.begin(), colour.end());
    const Pixels out = decodeBlock(explicitBlock, ATITCDecodeFlag::ATC_EXPLICIT_ALPHA);
    EXPECT_EQ(pixel(out.data(), 0), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(pixel(out.data(), 1), (Rgba{0xF8, 0x04, 0x00, 51}));

    // Interpolated alpha a0 = 255, a1 = 0, pixel 0 index 7: (255 + 6 × 0) / 7.
    auto interpolatedBlock = std::vector<std::uint8_t>{255, 0, 0x07, 0, 0, 0, 0, 0};
    interpolatedBlock.insert(interpolatedBlock.end(), colour.begin(), colour.end());
    const Pixels mixed = decodeBlock(interpolatedBlock, ATITCDecodeFlag::ATC_INTERPOLATED_ALPHA);
    EXPECT_EQ(pixel(mixed.data(), 0), (Rgba{0, 0, 0, 36}));
    // Indexes are three bits each from the low end, so 0x07 leaves pixel 1 at index 0, which
    // selects a0 = 255.
    EXPECT_EQ(pixel(mixed.data(), 1), (Rgba{0xF8, 0x04, 0x00, 255}));
}

TEST(ATITCDecoder, LevelsBelowFourPixelsDecodeTheirVisiblePixels)
{
    // Indexes run in rows of four, so the visible 2 × 2 corner is entries 0, 1, 4 and 5, here 3,
    // 0, 0, 3. Reading the first four entries in sequence would give the last pixel index 0 and
    // the wrong colour.
    const auto block = colourBlock(0x7C00, 0x001F, {3, 0, 0, 0, 0, 3});
    std::vector<std::uint8_t> twoByTwo(2 * 2 * 4, kUntouched);
    ASSERT_TRUE(atitc_decode(block.data(), block.size(), twoByTwo.data(), twoByTwo.size(), 2, 2,
                             ATITCDecodeFlag::ATC_RGB));
    EXPECT_EQ(pixel(twoByTwo.data(), 0), (Rgba{248, 0, 0, 255}));
    EXPECT_EQ(pixel(twoByTwo.data(), 1), (Rgba{0, 0, 248, 255}));
    EXPECT_EQ(pixel(twoByTwo.data(), 2), (Rgba{0, 0, 248, 255}));
    EXPECT_EQ(pixel(twoByTwo.data(), 3), (Rgba{248, 0, 0, 255}));

    std::vector<std::uint8_t> oneByOne(4, kUntouched);
    ASSERT_TRUE(atitc_decode(block.data(), block.size(), oneByOne.data(), oneByOne.size(), 1, 1,
                             ATITCDecodeFlag::ATC_RGB));
    EXPECT_EQ(pixel(oneByOne.data(), 0), (Rgba{248, 0, 0, 255}));
}

TEST(ATITCDecoder, RefusesShortBuffersAndUnknownFlagsWithoutWriting)
{
    const std::vector<std::uint8_t> encoded(32, 0x55);
    std::vector<std::uint8_t> untouched(64, kUntouched);
    auto out = untouched;
    // A 4 × 4 image with alpha needs exactly 16 encoded bytes and 64 output bytes, so 15 and 63
    // are each one short. The later calls have ample buffers, leaving the flag or the negative
    // height as the only ground for refusal.
    EXPECT_FALSE(atitc_decode(encoded.data(), 15, out.data(), out.size(), 4, 4,
                              ATITCDecodeFlag::ATC_INTERPOLATED_ALPHA));
    EXPECT_FALSE(atitc_decode(encoded.data(), 16, out.data(), 63, 4, 4, ATITCDecodeFlag::ATC_EXPLICIT_ALPHA));
    EXPECT_FALSE(
        atitc_decode(encoded.data(), 32, out.data(), out.size(), 4, 4, static_cast<ATITCDecodeFlag>(0)));
    EXPECT_FALSE(atitc_decode(encoded.data(), 32, out.data(), out.size(), 4, -1, ATITCDecodeFlag::ATC_RGB));
    EXPECT_EQ(out, untouched);
}

} // namespace
