/*
 * Allocates, blends into and hands out a buffer of premultiplied pixels. The bounds tests in blend
 * and pixelAt look only at width_ and height_, so allocate and takePixels change these together
 * with pixels_ to keep offsets inside the buffer.
 */
#include "platform/linux/RgbaBitmap.h"

namespace tesmo::platform
{

namespace
{

constexpr std::size_t kBytesPerPixel = 4;

std::uint8_t scale255(unsigned value, unsigned factor)
{
    // Adding 127 before the division rounds to the nearest value: 100 at factor 129 is 12900 / 255
    // = 50.6 and gives 51, where plain division would give 50.
    return static_cast<std::uint8_t>((value * factor + 127) / 255);
}

} // namespace

bool RgbaBitmap::allocate(int width, int height)
{
    width_ = 0;
    height_ = 0;
    pixels_.clear();
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
        return false;
    std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * kBytesPerPixel;
    if (bytes > kMaxBytes)
        return false;
    pixels_.assign(bytes, 0);
    width_ = width;
    height_ = height;
    return true;
}

std::vector<std::uint8_t> RgbaBitmap::takePixels()
{
    std::vector<std::uint8_t> pixels = std::move(pixels_);
    pixels_.clear();
    width_ = 0;
    height_ = 0;
    return pixels;
}

std::size_t RgbaBitmap::offsetOf(int x, int y) const
{
    return (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) *
           kBytesPerPixel;
}

void RgbaBitmap::blend(int x, int y, RgbColor colour, std::uint8_t coverage)
{
    if (coverage == 0 || x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    std::uint8_t* pixel = pixels_.data() + offsetOf(x, y);
    const unsigned source[4] = {colour.r, colour.g, colour.b, 255};
    unsigned keep = 255u - coverage;
    // The sum cannot pass 255: the first term is at most coverage and the second at most 255 -
    // coverage. White at coverage 128 over an empty pixel gives 128 in all four channels, which is
    // already premultiplied.
    for (int channel = 0; channel < 4; ++channel)
        pixel[channel] =
            static_cast<std::uint8_t>(scale255(source[channel], coverage) + scale255(pixel[channel], keep));
}

std::array<std::uint8_t, 4> RgbaBitmap::pixelAt(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return {0, 0, 0, 0};
    const std::uint8_t* pixel = pixels_.data() + offsetOf(x, y);
    return {pixel[0], pixel[1], pixel[2], pixel[3]};
}

} // namespace tesmo::platform
