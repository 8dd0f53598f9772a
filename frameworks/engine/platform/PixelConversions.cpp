#include "platform/PixelConversions.h"

#include <algorithm>

namespace tesmo
{

namespace
{

constexpr unsigned kColourChannels = 3;
constexpr unsigned kAlphaChannel = 3;
constexpr std::size_t kRgbaBytes = 4;

unsigned char straightColour(unsigned premultiplied, unsigned alpha)
{
    // ceil(c × 256 / (alpha + 1)): the smallest value that premultiplies back to c.
    const unsigned straight = (premultiplied * 256 + alpha) / (alpha + 1);
    return static_cast<unsigned char>(std::min(straight, 255u));
}

} // namespace

void premultiplyRgba(unsigned char* pixels, std::size_t pixelCount)
{
    for (std::size_t i = 0; i < pixelCount; ++i, pixels += kRgbaBytes)
    {
        const unsigned scale = pixels[kAlphaChannel] + 1u;
        for (unsigned channel = 0; channel < kColourChannels; ++channel)
        {
            pixels[channel] = static_cast<unsigned char>((pixels[channel] * scale) >> 8);
        }
    }
}

void unpremultiplyRgba(unsigned char* pixels, std::size_t pixelCount)
{
    for (std::size_t i = 0; i < pixelCount; ++i, pixels += kRgbaBytes)
    {
        const unsigned alpha = pixels[kAlphaChannel];
        for (unsigned channel = 0; channel < kColourChannels; ++channel)
        {
            pixels[channel] = alpha == 0 ? 0 : straightColour(pixels[channel], alpha);
        }
    }
}

void dropAlpha(const unsigned char* rgba, std::size_t pixelCount, unsigned char* rgb)
{
    for (std::size_t i = 0; i < pixelCount; ++i, rgba += kRgbaBytes, rgb += kColourChannels)
    {
        rgb[0] = rgba[0];
        rgb[1] = rgba[1];
        rgb[2] = rgba[2];
    }
}

} // namespace tesmo
