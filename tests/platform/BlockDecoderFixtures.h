#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace tesmo::test
{

// The byte the output buffers start filled with, to show what a decoder left alone.
inline constexpr std::uint8_t kUntouched = 0xAA;

using BlockRgba = std::array<int, 4>;

// A DXT1-style colour block (two RGB565 end points) whose pixels take the given 2-bit indices
// (pixel 0 first, the rest index 0).
inline std::vector<std::uint8_t> colourBlock(std::uint16_t c0, std::uint16_t c1, std::vector<unsigned> indices = {})
{
    std::uint32_t bits = 0;
    for (std::size_t pixel = 0; pixel < indices.size(); ++pixel)
    {
        bits |= indices[pixel] << (2 * pixel);
    }
    return {static_cast<std::uint8_t>(c0),         static_cast<std::uint8_t>(c0 >> 8),
            static_cast<std::uint8_t>(c1),         static_cast<std::uint8_t>(c1 >> 8),
            static_cast<std::uint8_t>(bits),       static_cast<std::uint8_t>(bits >> 8),
            static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)};
}

// The RGBA pixel at the index of a decoded RGBA8888 buffer.
inline BlockRgba pixel(const std::uint8_t* pixels, int index)
{
    const std::uint8_t* p = pixels + 4 * index;
    return {p[0], p[1], p[2], p[3]};
}

} // namespace tesmo::test
