#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tesmo::platform
{

struct RgbColor
{
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
};

// RGBA8888 pixels with premultiplied alpha, rows from the top, 4 bytes per pixel
// in the order R, G, B, A; what text is drawn into.
class RgbaBitmap
{
public:
    static constexpr int kMaxSide = 16384;
    static constexpr std::size_t kMaxBytes = std::size_t(256) << 20;

    // Makes the bitmap width x height, all transparent black. False when a side is
    // outside 1..kMaxSide or the pixels would exceed kMaxBytes; the bitmap is then
    // empty.
    bool allocate(int width, int height);

    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    std::size_t getByteCount() const { return pixels_.size(); }
    const std::uint8_t* getPixels() const { return pixels_.data(); }
    std::uint8_t* getPixels() { return pixels_.data(); }
    // Hands the pixels over and leaves the bitmap empty.
    std::vector<std::uint8_t> takePixels();

    // Paints an opaque colour at `coverage` (0..255) over one pixel, source over;
    // pixels outside the bitmap are left alone.
    void blend(int x, int y, RgbColor colour, std::uint8_t coverage);

    // R, G, B, A of one pixel; zeros outside the bitmap.
    std::array<std::uint8_t, 4> pixelAt(int x, int y) const;

private:
    std::size_t offsetOf(int x, int y) const;

    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> pixels_;
};

} // namespace tesmo::platform
