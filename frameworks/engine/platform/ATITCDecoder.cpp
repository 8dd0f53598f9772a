/*
 * Decodes ATC texture blocks into 32-bit pixels. Both public functions end in decodeBlock, which
 * builds four colours from the block's two endpoints and passes them to the shared block writer.
 * atitc_decode_block calls it once, while atitc_decode hands it to the shared image walk as a
 * callback. Nothing is kept between calls.
 */
#include "platform/ATITCDecoder.h"

#include "platform/CompressedBlocks.h"

namespace tesmo
{

namespace
{

using blocks::AlphaKind;
using blocks::packRgba;

// Top bit of the 16-bit first endpoint; it picks one of the two palettes in buildPalette.
constexpr std::uint32_t kModeBit = 0x8000;

std::uint32_t widen5(std::uint32_t field)
{
    // The low three bits stay zero, so 31 becomes 248.
    return field << 3;
}

std::uint32_t widen6(std::uint32_t field)
{
    // The field's top two bits fill the low end, so 63 becomes 252 + 3 = 255 and 0 stays 0.
    return field << 2 | field >> 4;
}

// c0 keeps three 5-bit fields under its mode bit; its middle byte takes bits 9-4, so the top bit of
// the low field shows in it as well.
std::uint32_t widenFirstEndpoint(std::uint32_t c0)
{
    return packRgba(widen5(c0 & 0x1F), widen6((c0 >> 4) & 0x3F), widen5((c0 >> 10) & 0x1F), 0);
}

std::uint32_t widenSecondEndpoint(std::uint32_t c1)
{
    // The second endpoint has no mode bit: its fields are bits 0-4, 5-10 and 11-15.
    return packRgba(widen5(c1 & 0x1F), widen6((c1 >> 5) & 0x3F), widen5((c1 >> 11) & 0x1F), 0);
}

// c0 - c1 / 4 per channel; a channel that would go below zero stays at zero instead of borrowing
// from its neighbour.
std::uint32_t lowerExtrapolation(std::uint32_t c0, std::uint32_t c1)
{
    std::uint32_t result = 0;
    for (int channel = 0; channel < 3; ++channel)
    {
        const std::uint32_t base = blocks::channelOf(c0, channel);
        const std::uint32_t step = blocks::channelOf(c1, channel) / 4;
        // With 200 and 100 the step is 25 and the result 175; with 10 and 80 the step is 20 and
        // the result 0. The alpha byte stays zero for the caller to fill.
        result |= (base > step ? base - step : 0) << (8 * channel);
    }
    return result;
}

blocks::Palette buildPalette(const std::uint8_t* colourBlock, AlphaKind kind)
{
    const std::uint32_t rawC0 = blocks::colourEndpoint(colourBlock, 0);
    const std::uint32_t rawC1 = blocks::colourEndpoint(colourBlock, 1);
    const std::uint32_t c0 = widenFirstEndpoint(rawC0);
    const std::uint32_t c1 = widenSecondEndpoint(rawC1);
    const std::uint32_t opaque = kind == AlphaKind::None ? packRgba(0, 0, 0, 255) : 0;
    if ((rawC0 & kModeBit) == 0)
    {
        return {c0 | opaque, blocks::mixOneThird(c0, c1) | opaque, blocks::mixOneThird(c1, c0) | opaque,
                c1 | opaque};
    }
    // With the mode bit set the order changes too: c0 moves to index 2, while c1 stays at index 3.
    return {0, lowerExtrapolation(c0, c1) | opaque, c0 | opaque, c1 | opaque};
}

void decodeBlock(const std::uint8_t* block, AlphaKind kind, std::uint8_t* out)
{
    blocks::writeBlockPixels(block, kind, buildPalette(blocks::colourBlockOf(block, kind), kind), out);
}

} // namespace

bool atitc_decode_block(const std::uint8_t* block, std::uint8_t* out, ATITCDecodeFlag flag)
{
    // An enum variable can hold a number outside its list, so the flag is checked before the
    // output is touched.
    const auto kind = blocks::alphaKindFromFlag(static_cast<int>(flag));
    if (!kind)
    {
        return false;
    }
    decodeBlock(block, *kind, out);
    return true;
}

bool atitc_decode(const std::uint8_t* encoded, std::size_t encodedLength, std::uint8_t* output,
                  std::size_t outputLength, int width, int height, ATITCDecodeFlag flag)
{
    return blocks::decodeRgbaImage(encoded, encodedLength, output, outputLength, width, height,
                                   static_cast<int>(flag), decodeBlock);
}

} // namespace tesmo
