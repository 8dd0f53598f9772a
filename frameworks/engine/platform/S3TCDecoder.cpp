/*
 * Decodes S3TC blocks to RGBA8888, one at a time or as a whole picture. Both ways end in
 * decodeBlock, which builds four colours from the block's two endpoints and leaves writing the
 * pixels to writeBlockPixels; for a picture, decodeRgbaImage receives decodeBlock as its step for
 * each block.
 */
#include "platform/S3TCDecoder.h"

#include "platform/CompressedBlocks.h"

namespace tesmo
{

namespace
{

using blocks::AlphaKind;
using blocks::packRgba;

// RGB565 widened with red and blue shifted up only; green repeats its top two bits.
std::uint32_t widenEndpoint(std::uint32_t endpoint)
{
    const std::uint32_t red = (endpoint >> 11) & 0x1F;
    const std::uint32_t green = (endpoint >> 5) & 0x3F;
    const std::uint32_t blue = endpoint & 0x1F;
    // Full red 0x1F becomes 248, while full green 0x3F becomes 252 | 3 = 255.
    return packRgba(red << 3, green << 2 | green >> 4, blue << 3, 0);
}

std::uint32_t average(std::uint32_t first, std::uint32_t second)
{
    // Works channel by channel so that no carry reaches the neighbouring one; alpha stays 0 for
    // the caller to set.
    std::uint32_t mixed = 0;
    for (int channel = 0; channel < 3; ++channel)
    {
        mixed |= ((blocks::channelOf(first, channel) + blocks::channelOf(second, channel)) >> 1)
                 << (8 * channel);
    }
    return mixed;
}

blocks::Palette buildPalette(const std::uint8_t* colourBlock, AlphaKind kind)
{
    const std::uint32_t rawC0 = blocks::colourEndpoint(colourBlock, 0);
    const std::uint32_t rawC1 = blocks::colourEndpoint(colourBlock, 1);
    const std::uint32_t c0 = widenEndpoint(rawC0);
    const std::uint32_t c1 = widenEndpoint(rawC1);
    // With a separate alpha block the endpoint order selects nothing: there are always two mixed
    // colours.
    if (kind != AlphaKind::None)
    {
        return {c0, c1, blocks::mixOneThird(c0, c1), blocks::mixOneThird(c1, c0)};
    }
    const std::uint32_t opaque = packRgba(0, 0, 0, 255);
    // The order of the stored 16-bit endpoints selects the mode. Equal ones land here too, with
    // one average and a fully transparent fourth entry.
    if (rawC0 <= rawC1)
    {
        return {c0 | opaque, c1 | opaque, average(c0, c1) | opaque, 0};
    }
    return {c0 | opaque, c1 | opaque, blocks::mixOneThird(c0, c1) | opaque,
            blocks::mixOneThird(c1, c0) | opaque};
}

void decodeBlock(const std::uint8_t* block, AlphaKind kind, std::uint8_t* out)
{
    blocks::writeBlockPixels(block, kind, buildPalette(blocks::colourBlockOf(block, kind), kind), out);
}

} // namespace

bool s3tc_decode_block(const std::uint8_t* block, std::uint8_t* out, S3TCDecodeFlag flag)
{
    const auto kind = blocks::alphaKindFromFlag(static_cast<int>(flag));
    if (!kind)
    {
        return false;
    }
    decodeBlock(block, *kind, out);
    return true;
}

bool s3tc_decode(const std::uint8_t* encoded, std::size_t encodedLength, std::uint8_t* output,
                 std::size_t outputLength, int width, int height, S3TCDecodeFlag flag)
{
    return blocks::decodeRgbaImage(encoded, encodedLength, output, outputLength, width, height,
                                   static_cast<int>(flag), decodeBlock);
}

} // namespace tesmo
