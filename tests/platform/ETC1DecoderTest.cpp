/*
 * Checks the ETC1 decoder against colours worked out by hand, first for single blocks and then for
 * whole images with row padding, cut-off edge blocks and RGB565 output. flatBlock and flatColour
 * belong together: one encodes a block of a single colour, the other gives the colour it decodes
 * to, so an image test only has to see where each block lands. etc1_decode_image returns 0 on
 * success and -1 on refusal, and a refusal must leave the output as it was.
 */
#include "platform/ETC1Decoder.h"

#include "platform/BlockDecoderFixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace
{

using tesmo::test::kUntouched;
using tesmo::etc1_decode_block;
using tesmo::etc1_decode_image;

using Block = std::array<std::uint8_t, 8>;
using Rgb = std::array<int, 3>;

// Individual mode, both halves the 4-bit colour (r, g, b), table 0, every pixel index 0 (+2): a
// flat block of r × 17 + 2 and so on.
Block flatBlock(int r, int g, int b)
{
    // Each colour byte holds the same 4 bits twice, once for each half of the block, so the way
    // the block is split makes no difference. Components must be 0 to 15.
    return {static_cast<std::uint8_t>(r << 4 | r),
            static_cast<std::uint8_t>(g << 4 | g),
            static_cast<std::uint8_t>(b << 4 | b),
            0,
            0,
            0,
            0,
            0};
}

Rgb flatColour(int r, int g, int b)
{
    // A 4-bit value is widened by repeating it, v << 4 | v, which is v × 17. There is no clamping
    // here, so this holds up to 14 (240); 15 would give 257 where the decoder gives 255.
    return {r * 17 + 2, g * 17 + 2, b * 17 + 2};
}

Rgb pixelAt(const std::uint8_t* row, int x, int pixelSize = 3)
{
    const std::uint8_t* p = row + x * pixelSize;
    return {p[0], p[1], p[2]};
}

TEST(ETC1Decoder, DecodesDifferentialFlippedBlock)
{
    // Base colours 5-bit (16, 0, 31) and offsets (-1, +3, 0); tables 7 and 0; diff and flip set.
    // Pixel (0,0) takes index 3, (1,0) index 1, (3,3) index 2, every other pixel index 0.
    const Block block = {0x87, 0x03, 0xF8, 0xE3, 0x80, 0x01, 0x00, 0x11};
    // The last four bytes hold the indices: high bits 0x8001, then low bits 0x0011, with pixels
    // numbered down the columns as x * 4 + y. Bit 0 is set in both, so (0,0) has index 3; bit 4
    // only in the low bits, so (1,0) has 1; bit 15 only in the high bits, so (3,3) has 2.
    std::array<std::uint8_t, tesmo::kETC1DecodedBlockSize> out{};
    etc1_decode_block(block.data(), out.data());

    // A decoded row is four pixels of three bytes, hence 12.
    const auto at = [&](int x, int y) { return pixelAt(out.data() + y * 12, x); };
    // The 5-bit bases widen to 8 bits by repeating their top bits: 16 gives 128 + 4 = 132, and in
    // the bottom half 16 - 1 = 15 gives 123 and 0 + 3 = 3 gives 24.
    EXPECT_EQ(at(0, 0), (Rgb{0, 0, 72}));      // 132 - 183, 0 - 183, 255 - 183, clamped
    EXPECT_EQ(at(1, 0), (Rgb{255, 183, 255})); // + 183, clamped
    EXPECT_EQ(at(2, 1), (Rgb{179, 47, 255}));  // top half, + 47
    EXPECT_EQ(at(0, 2), (Rgb{125, 26, 255}));  // bottom half (123, 24, 255), + 2
    EXPECT_EQ(at(3, 3), (Rgb{121, 22, 253}));  // - 2
}

TEST(ETC1Decoder, DecodesIndividualBlockSideBySide)
{
    // Left half 4-bit (15, 0, 0), right half (0, 0, 15), table 1 on the right, no flip.
    const Block block = {0xF0, 0x00, 0x0F, 0x04, 0, 0, 0, 0};
    std::array<std::uint8_t, tesmo::kETC1DecodedBlockSize> out{};
    etc1_decode_block(block.data(), out.data());
    for (int y = 0; y < 4; ++y)
    {
        // Columns 1 and 2 lie on either side of the seam. On the left index 0 adds 2, on the
        // right, with table 1, it adds 5, and 255 stays clamped in both.
        EXPECT_EQ(pixelAt(out.data() + y * 12, 1), (Rgb{255, 2, 2}));
        EXPECT_EQ(pixelAt(out.data() + y * 12, 2), (Rgb{5, 5, 255}));
    }
}

TEST(ETC1Decoder, SixBySixReadsFourBlocksAndWritesOnlyVisiblePixels)
{
    const Block blocks[] = {flatBlock(1, 2, 3), flatBlock(4, 5, 6), flatBlock(7, 8, 9),
                            flatBlock(10, 11, 12)};
    std::vector<std::uint8_t> encoded;
    for (const Block& block : blocks)
    {
        encoded.insert(encoded.end(), block.begin(), block.end());
    }
    const int stride = 20; // two bytes of padding per row
    // The last row has no padding, so the buffer of 118 bytes ends right after its last pixel. The
    // decoder must accept that exact size and not ask for a sixth full stride.
    std::vector<std::uint8_t> out(stride * 5 + 6 * 3, kUntouched);

    ASSERT_EQ(etc1_decode_image(encoded.data(), encoded.size(), out.data(), out.size(), 6, 6, 3, stride), 0);

    const Rgb expected[] = {flatColour(1, 2, 3), flatColour(4, 5, 6), flatColour(7, 8, 9),
                            flatColour(10, 11, 12)};
    for (int y = 0; y < 6; ++y)
    {
        const std::uint8_t* row = out.data() + y * stride;
        for (int x = 0; x < 6; ++x)
        {
            // Blocks are stored row by row, two to a row here: pixel (5, 4) belongs to block 1 * 2
            // + 1 = 3.
            EXPECT_EQ(pixelAt(row, x), expected[(y / 4) * 2 + x / 4]) << x << "," << y;
        }
        // The last row is left out because its padding bytes would lie past the end of the buffer.
        if (y < 5)
        {
            EXPECT_EQ(row[18], kUntouched);
            EXPECT_EQ(row[19], kUntouched);
        }
    }
    // Four blocks need 32 bytes, so 31 must be refused.
    EXPECT_EQ(etc1_decode_image(encoded.data(), encoded.size() - 1, out.data(), out.size(), 6, 6, 3, stride),
              -1);
}

TEST(ETC1Decoder, WritesRgb565LowByteFirst)
{
    const Block block = flatBlock(15, 8, 0); // (255, 138, 2) after the +2 modifier
    std::array<std::uint8_t, 2 * 16> out{};
    ASSERT_EQ(etc1_decode_image(block.data(), block.size(), out.data(), out.size(), 4, 4, 2, 8), 0);
    // The parts are 31, 34 and 0, which pack to 0xFC40, so 0x40 comes first in memory and 0xFC
    // second. Bytes 30 and 31 are the last of the 16 pixels.
    const unsigned expected = (255 >> 3) << 11 | (138 >> 2) << 5 | (2 >> 3);
    EXPECT_EQ(out[0], expected & 0xFF);
    EXPECT_EQ(out[1], expected >> 8);
    EXPECT_EQ(out[30], expected & 0xFF);
    EXPECT_EQ(out[31], expected >> 8);
}

TEST(ETC1Decoder, RefusesBadArgumentsWithoutWriting)
{
    const Block block = flatBlock(1, 1, 1);
    struct Case
    {
        const char* what;
        std::size_t inLength;
        std::size_t outLength;
        std::uint32_t width, height, pixelSize, stride;
    };
    // Most length cases miss by one: 7 bytes of 8, 47 of 48, a stride of 11 for a 12-byte row. The
    // last two would wrap in 32-bit arithmetic: 65536 × 65536 becomes 0, and three huge strides
    // plus a row of 12 become 9, which would seem to fit in 64 bytes.
    const Case cases[] = {
        {"4 bytes per pixel", 8, 64, 4, 4, 4, 16},
        {"1 byte per pixel", 8, 64, 4, 4, 1, 4},
        {"short input", 7, 64, 4, 4, 3, 12},
        {"short output", 8, 47, 4, 4, 3, 12},
        {"stride below a row", 8, 64, 4, 4, 3, 11},
        {"above the pixel cap", 8, 64, 65536, 65536, 3, 3 * 65536},
        {"huge stride", 8, 64, 4, 4, 3, 0xFFFFFFFF},
    };
    std::array<std::uint8_t, 64> untouched;
    untouched.fill(kUntouched);
    for (const Case& c : cases)
    {
        // A fresh copy for each case, so a write in one cannot show up in the next.
        auto out = untouched;
        EXPECT_EQ(etc1_decode_image(block.data(), c.inLength, out.data(), c.outLength, c.width, c.height,
                                    c.pixelSize, c.stride),
                  -1)
            << c.what;
        EXPECT_EQ(out, untouched) << c.what;
    }
}

} // namespace
