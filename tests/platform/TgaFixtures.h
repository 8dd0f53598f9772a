#pragma once

// TGA files written by hand from a picture as it is seen, from any corner, at any depth, raw or
// run-length, with or without an image ID: the pixels of every file are known by construction.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tesmo::test::tga
{

using Bytes = std::vector<std::uint8_t>;

struct Colour
{
    std::uint8_t r, g, b, a;
    bool operator==(const Colour&) const = default;
};

// Pixels as seen, top row first, each row left column first.
struct Picture
{
    int width = 0;
    int height = 0;
    std::vector<Colour> pixels;

    const Colour& at(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

enum class Origin
{
    BottomLeft,
    BottomRight,
    TopLeft,
    TopRight,
};

inline const char* nameOf(Origin origin)
{
    switch (origin)
    {
    case Origin::BottomLeft:
        return "bottom-left";
    case Origin::BottomRight:
        return "bottom-right";
    case Origin::TopLeft:
        return "top-left";
    default:
        return "top-right";
    }
}

// How the file stores its pixels: grey is 8 bits of the red channel; 15 and 16 bits are 5 bits a
// colour (A1 R5 G5 B5), the top bit alpha only when the descriptor counts an attribute bit.
enum class Depth
{
    Grey8,
    Rgb15,
    Rgb16,
    Rgba16,
    Rgb24,
    Rgba32,
};

inline const char* nameOf(Depth depth)
{
    switch (depth)
    {
    case Depth::Grey8:
        return "8-bit grey";
    case Depth::Rgb15:
        return "15-bit";
    case Depth::Rgb16:
        return "16-bit without alpha";
    case Depth::Rgba16:
        return "16-bit with an alpha bit";
    case Depth::Rgb24:
        return "24-bit";
    default:
        return "32-bit";
    }
}

struct Layout
{
    Origin origin = Origin::BottomLeft;
    Depth depth = Depth::Rgb24;
    bool runLength = false;
    std::size_t idLength = 0;
    // Entries of 24 bits in a colour map the truecolour picture carries unused.
    std::uint16_t unusedColourMapEntries = 0;
};

inline std::string nameOf(const Layout& layout)
{
    return std::string(nameOf(layout.origin)) + ", " + nameOf(layout.depth) +
           (layout.runLength ? ", run-length" : ", raw") + ", ID of " + std::to_string(layout.idLength) +
           (layout.unusedColourMapEntries > 0 ? ", unused colour map" : "");
}

// One pixel as the file stores it.
inline Bytes storedPixel(const Colour& c, Depth depth)
{
    const auto five = [](std::uint8_t value) { return unsigned(value) >> 3; };
    const unsigned packed = five(c.r) << 10 | five(c.g) << 5 | five(c.b) | (c.a >= 128 ? 0x8000u : 0u);
    switch (depth)
    {
    case Depth::Grey8:
        return {c.r};
    case Depth::Rgb15:
    case Depth::Rgb16:
    case Depth::Rgba16:
        return {std::uint8_t(packed), std::uint8_t(packed >> 8)};
    case Depth::Rgb24:
        return {c.b, c.g, c.r};
    default:
        return {c.b, c.g, c.r, c.a};
    }
}

// The pixels in the order the file stores them from its origin.
inline std::vector<Bytes> storedOrder(const Picture& picture, const Layout& layout)
{
    const bool fromTop = layout.origin == Origin::TopLeft || layout.origin == Origin::TopRight;
    const bool fromRight = layout.origin == Origin::BottomRight || layout.origin == Origin::TopRight;
    std::vector<Bytes> stored;
    for (int row = 0; row < picture.height; ++row)
    {
        for (int column = 0; column < picture.width; ++column)
        {
            const int x = fromRight ? picture.width - 1 - column : column;
            const int y = fromTop ? row : picture.height - 1 - row;
            stored.push_back(storedPixel(picture.at(x, y), layout.depth));
        }
    }
    return stored;
}

// Repeat packets for runs of equal pixels, raw packets for the rest, up to 128 pixels each; a packet
// may run on into the next row.
inline Bytes runLengthPackets(const std::vector<Bytes>& pixels)
{
    Bytes out;
    std::size_t i = 0;
    while (i < pixels.size())
    {
        std::size_t run = 1;
        while (i + run < pixels.size() && run < 128 && pixels[i + run] == pixels[i])
            ++run;
        if (run > 1)
        {
            out.push_back(std::uint8_t(0x80 | (run - 1)));
            out.insert(out.end(), pixels[i].begin(), pixels[i].end());
            i += run;
            continue;
        }
        std::size_t raw = 1;
        while (i + raw < pixels.size() && raw < 128 &&
               !(i + raw + 1 < pixels.size() && pixels[i + raw] == pixels[i + raw + 1]))
            ++raw;
        out.push_back(std::uint8_t(raw - 1));
        for (std::size_t k = 0; k < raw; ++k)
            out.insert(out.end(), pixels[i + k].begin(), pixels[i + k].end());
        i += raw;
    }
    return out;
}

inline std::uint8_t bitsOf(Depth depth)
{
    switch (depth)
    {
    case Depth::Grey8:
        return 8;
    case Depth::Rgb15:
        return 15;
    case Depth::Rgb16:
    case Depth::Rgba16:
        return 16;
    case Depth::Rgb24:
        return 24;
    default:
        return 32;
    }
}

inline Bytes fileOf(const Picture& picture, const Layout& layout)
{
    const bool grey = layout.depth == Depth::Grey8;
    Bytes file(18, 0);
    file[0] = static_cast<std::uint8_t>(layout.idLength);
    file[1] = layout.unusedColourMapEntries > 0 ? 1 : 0;
    file[2] = grey ? 3 : (layout.runLength ? 10 : 2);
    file[5] = static_cast<std::uint8_t>(layout.unusedColourMapEntries);
    file[6] = static_cast<std::uint8_t>(layout.unusedColourMapEntries >> 8);
    file[7] = layout.unusedColourMapEntries > 0 ? 24 : 0;
    file[12] = static_cast<std::uint8_t>(picture.width);
    file[13] = static_cast<std::uint8_t>(picture.width >> 8);
    file[14] = static_cast<std::uint8_t>(picture.height);
    file[15] = static_cast<std::uint8_t>(picture.height >> 8);
    file[16] = bitsOf(layout.depth);
    const std::uint8_t attributeBits = layout.depth == Depth::Rgba32 ? 8 : layout.depth == Depth::Rgba16 ? 1 : 0;
    const std::uint8_t corner = (layout.origin == Origin::TopLeft || layout.origin == Origin::TopRight ? 0x20 : 0) |
                                (layout.origin == Origin::BottomRight || layout.origin == Origin::TopRight ? 0x10 : 0);
    file[17] = attributeBits | corner;
    for (std::size_t i = 0; i < layout.idLength; ++i)
        file.push_back(std::uint8_t('A' + i % 26));
    for (std::size_t i = 0; i < std::size_t(layout.unusedColourMapEntries) * 3; ++i)
        file.push_back(std::uint8_t(0xC0 + i));
    const std::vector<Bytes> stored = storedOrder(picture, layout);
    if (layout.runLength)
    {
        const Bytes packets = runLengthPackets(stored);
        file.insert(file.end(), packets.begin(), packets.end());
    }
    else
    {
        for (const Bytes& pixel : stored)
            file.insert(file.end(), pixel.begin(), pixel.end());
    }
    return file;
}

// 3 x 2 pixels, every corner its own colour and grey level, two equal pixels side by side at the
// top left (a run in any row order) and one transparent pixel. Every channel is a value that 5 bits
// widened to 8 give back exactly (v << 3 | v >> 2), so 16-bit files hold the same colours.
inline Picture cornersPicture()
{
    return {3,
            2,
            {{255, 33, 0, 255}, {255, 33, 0, 255}, {132, 255, 66, 255},
             {66, 0, 255, 255}, {33, 198, 132, 0}, {198, 66, 255, 255}}};
}

} // namespace tesmo::test::tga
