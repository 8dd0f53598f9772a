#include "platform/PixelConversions.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tesmo
{

namespace
{

constexpr unsigned kColourChannels = 3;
constexpr unsigned kAlphaChannel = 3;
constexpr std::size_t kRgbaBytes = 4;

void premultiplyPixel(unsigned char* pixel)
{
    const unsigned scale = pixel[kAlphaChannel] + 1u;
    for (unsigned channel = 0; channel < kColourChannels; ++channel)
    {
        pixel[channel] = static_cast<unsigned char>((pixel[channel] * scale) >> 8);
    }
}

#if defined(__SSE2__)
// Two pixels widened to 16-bit channels: each colour times its alpha + 1 and alpha times 256, all
// shifted back by 8, which leaves alpha as it was.
__m128i premultiplyWidened(__m128i channels)
{
    const __m128i colourLanes = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
    const __m128i alphaScale = _mm_set_epi16(256, 0, 0, 0, 256, 0, 0, 0);
    __m128i alpha = _mm_shufflelo_epi16(channels, _MM_SHUFFLE(3, 3, 3, 3));
    alpha = _mm_shufflehi_epi16(alpha, _MM_SHUFFLE(3, 3, 3, 3));
    const __m128i scale =
        _mm_or_si128(_mm_and_si128(_mm_add_epi16(alpha, _mm_set1_epi16(1)), colourLanes), alphaScale);
    return _mm_srli_epi16(_mm_mullo_epi16(channels, scale), 8);
}

// Premultiplies four pixels at a time; returns how many pixels it did.
std::size_t premultiplyInFours(unsigned char* pixels, std::size_t pixelCount)
{
    const __m128i zero = _mm_setzero_si128();
    std::size_t done = 0;
    for (; pixelCount - done >= 4; done += 4)
    {
        auto* at = reinterpret_cast<__m128i*>(pixels + done * kRgbaBytes);
        const __m128i packed = _mm_loadu_si128(at);
        const __m128i low = premultiplyWidened(_mm_unpacklo_epi8(packed, zero));
        const __m128i high = premultiplyWidened(_mm_unpackhi_epi8(packed, zero));
        _mm_storeu_si128(at, _mm_packus_epi16(low, high));
    }
    return done;
}
#else
std::size_t premultiplyInFours(unsigned char*, std::size_t)
{
    return 0;
}
#endif

unsigned char straightColour(unsigned premultiplied, unsigned alpha)
{
    // ceil(c × 256 / (alpha + 1)): the smallest value that premultiplies back to c.
    const unsigned straight = (premultiplied * 256 + alpha) / (alpha + 1);
    return static_cast<unsigned char>(std::min(straight, 255u));
}

} // namespace

void premultiplyRgba(unsigned char* pixels, std::size_t pixelCount)
{
    // Decoding a large PNG spends a good part of its time here.
    for (std::size_t i = premultiplyInFours(pixels, pixelCount); i < pixelCount; ++i)
    {
        premultiplyPixel(pixels + i * kRgbaBytes);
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
