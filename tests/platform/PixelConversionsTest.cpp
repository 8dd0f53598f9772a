/*
 * Checks the in-place alpha conversions on RGBA bytes and the packing of RGBA into RGB.
 * Premultiplying is compared with its formula, and unpremultiplying is judged by whether
 * premultiplying its result gives the same bytes again.
 */
#include "platform/PixelConversions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{

using Bytes = std::vector<std::uint8_t>;

// Each colour becomes colour × (alpha + 1) >> 8: 200 × 129 >> 8 = 100. Alpha 255 multiplies by 256
// and changes nothing; alpha 0 turns 255 into 0.
TEST(PixelConversions, PremultiplyScalesByAlphaPlusOne)
{
    Bytes pixels = {200, 100, 50, 128, 255, 255, 255, 255, 255, 255, 255, 0};
    tesmo::premultiplyRgba(pixels.data(), 3);
    EXPECT_EQ(pixels, (Bytes{100, 50, 25, 128, 255, 255, 255, 255, 0, 0, 0, 0}));
}

TEST(PixelConversions, PremultiplyOfLongRunsMatchesTheFormulaForEveryPair)
{
    // Every colour with every alpha, in one run long enough for any batching and an odd tail.
    Bytes pixels;
    for (int alpha = 0; alpha < 256; ++alpha)
    {
        for (int colour = 0; colour < 256; ++colour)
        {
            pixels.insert(pixels.end(), {std::uint8_t(colour), std::uint8_t(255 - colour),
                                         std::uint8_t(alpha), std::uint8_t(alpha)});
        }
    }
    // Three more pixels make the count 65539, which is odd.
    pixels.insert(pixels.end(), {255, 128, 7, 200, 9, 9, 9, 9, 1, 2, 3, 255});
    Bytes expected = pixels;
    for (std::size_t i = 0; i < expected.size(); i += 4)
    {
        for (int channel = 0; channel < 3; ++channel)
        {
            expected[i + channel] = std::uint8_t(expected[i + channel] * (expected[i + 3] + 1) >> 8);
        }
    }
    tesmo::premultiplyRgba(pixels.data(), pixels.size() / 4);
    EXPECT_EQ(pixels, expected);
}

TEST(PixelConversions, UnpremultiplyRoundTripsEveryPremultipliedValue)
{
    for (int alpha = 0; alpha < 256; ++alpha)
    {
        for (int colour = 0; colour < 256; ++colour)
        {
            Bytes pixel = {std::uint8_t(colour), 0, 255, std::uint8_t(alpha)};
            tesmo::premultiplyRgba(pixel.data(), 1);
            // Premultiplying loses low bits, so the original colour cannot be demanded back; the
            // premultiplied value can.
            const Bytes premultiplied = pixel;
            tesmo::unpremultiplyRgba(pixel.data(), 1);
            EXPECT_EQ(pixel[3], alpha);
            tesmo::premultiplyRgba(pixel.data(), 1);
            ASSERT_EQ(pixel, premultiplied) << "colour " << colour << " alpha " << alpha;
        }
    }
}

TEST(PixelConversions, UnpremultiplyClearsTransparentAndSaturatesImpossibleColours)
{
    // 200 exceeds its alpha of 100 and saturates at 255. 10 becomes 26 because 26 × 101 >> 8 is
    // 10, while 25 would give 9.
    Bytes pixels = {9, 9, 9, 0, 200, 10, 0, 100, 255, 128, 64, 255};
    tesmo::unpremultiplyRgba(pixels.data(), 3);
    EXPECT_EQ(pixels, (Bytes{0, 0, 0, 0, 255, 26, 0, 100, 255, 128, 64, 255}));
}

// The second argument counts pixels, so two pixels need 6 output bytes.
TEST(PixelConversions, DropAlphaPacksRgb)
{
    const Bytes rgba = {1, 2, 3, 4, 5, 6, 7, 8};
    Bytes rgb(6);
    tesmo::dropAlpha(rgba.data(), 2, rgb.data());
    EXPECT_EQ(rgb, (Bytes{1, 2, 3, 5, 6, 7}));
}

} // namespace
