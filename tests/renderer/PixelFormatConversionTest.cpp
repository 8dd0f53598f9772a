/*
 * Checks the conversion of pixel data between texture formats through two entry points. A table of
 * small inputs with exact expected bytes runs through convertPixelData, and a second test calls
 * the static Texture2D::convertDataToFormat. Both return the format really produced, which is the
 * source format when no conversion takes place. In that case the output pointer is the caller's
 * own input; otherwise it is a new buffer that the caller releases with std::free.
 */
#include "renderer/PixelFormatConversion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

using tesmo::Texture2D;
using Format = Texture2D::PixelFormat;
using Bytes = std::vector<std::uint8_t>;

// 16-bit results are native words; spell the expectations as words.
Bytes words(std::initializer_list<std::uint16_t> values)
{
    Bytes bytes(values.size() * 2);
    // Copying whole words keeps the machine's byte order: 0xF81F becomes the bytes 0x1F, 0xF8 on a
    // little-endian machine, as it does for a converter that writes 16-bit values.
    std::memcpy(bytes.data(), std::data(values), bytes.size());
    return bytes;
}

// One row of the table. For 16-bit targets a channel keeps its top bits: in RGB565 the pixel 08 FC
// F8 gives 1, 63 and 31, packed as 0x0800 + 0x07E0 + 0x001F = 0x0FFF. Intensity is a weighted sum
// rounded to nearest, so pure green gives 0.587 * 255 = 149.7, stored as 150.
struct Conversion
{
    const char* name;
    Format source;
    Bytes input;
    Format target;
    // Equals target when the conversion is offered and source when it is not; for AUTO it is the
    // source format as well.
    Format produced;
    Bytes output;
};

// Two pixels each, chosen so that every shift and rounding rule shows.
const Conversion kConversions[] = {
    {"rgb888 to rgba4444 is opaque",
     Format::RGB888,
     {0xFF, 0x80, 0x10, 0x0F, 0xF0, 0x00},
     Format::RGBA4444,
     Format::RGBA4444,
     words({0xF81F, 0x0F0F})},
    {"rgba8888 to rgba4444",
     Format::RGBA8888,
     {0x12, 0x34, 0x56, 0x78, 0xFF, 0xFF, 0xFF, 0x0F},
     Format::RGBA4444,
     Format::RGBA4444,
     words({0x1357, 0xFFF0})},
    {"rgba8888 to rgb565",
     Format::RGBA8888,
     {0xFF, 0x00, 0x00, 0x00, 0x08, 0xFC, 0xF8, 0xFF},
     Format::RGB565,
     Format::RGB565,
     words({0xF800, 0x0FFF})},
    {"rgb888 to rgb5a1 sets alpha",
     Format::RGB888,
     {0xF8, 0xF8, 0xF8, 0x00, 0x00, 0x08},
     Format::RGB5A1,
     Format::RGB5A1,
     words({0xFFFF, 0x0003})},
    {"ai88 to rgb5a1 keeps alpha's top bit",
     Format::AI88,
     {0xFF, 0x7F, 0x08, 0x80},
     Format::RGB5A1,
     Format::RGB5A1,
     words({0xFFFE, 0x0843})},
    {"ai88 to rgba4444",
     Format::AI88,
     {0xFF, 0x7F, 0x10, 0xFF},
     Format::RGBA4444,
     Format::RGBA4444,
     words({0xFFF7, 0x111F})},
    {"i8 to rgb565 greys", Format::I8, {0xFF, 0x08}, Format::RGB565, Format::RGB565, words({0xFFFF, 0x0841})},
    {"rgba8888 intensity rounds",
     Format::RGBA8888,
     {255, 0, 0, 9, 0, 255, 0, 9},
     Format::I8,
     Format::I8,
     {76, 150}},
    {"rgb888 intensity and opaque",
     Format::RGB888,
     {0, 0, 255, 10, 20, 30},
     Format::AI88,
     Format::AI88,
     {29, 255, 18, 255}},
    {"rgba8888 keeps alpha as a8",
     Format::RGBA8888,
     {1, 2, 3, 4, 5, 6, 7, 8},
     Format::A8,
     Format::A8,
     {4, 8}},
    {"ai88 keeps alpha as a8", Format::AI88, {1, 2, 3, 4}, Format::A8, Format::A8, {2, 4}},
    {"ai88 intensity as i8", Format::AI88, {1, 2, 3, 4}, Format::I8, Format::I8, {1, 3}},
    {"i8 to rgba8888", Format::I8, {7, 9}, Format::RGBA8888, Format::RGBA8888, {7, 7, 7, 255, 9, 9, 9, 255}},
    {"ai88 to rgba8888",
     Format::AI88,
     {7, 1, 9, 2},
     Format::RGBA8888,
     Format::RGBA8888,
     {7, 7, 7, 1, 9, 9, 9, 2}},
    {"rgba8888 to rgb888 drops alpha",
     Format::RGBA8888,
     {1, 2, 3, 4, 5, 6, 7, 8},
     Format::RGB888,
     Format::RGB888,
     {1, 2, 3, 5, 6, 7}},
    {"i8 to ai88", Format::I8, {7, 9}, Format::AI88, Format::AI88, {7, 255, 9, 255}},
    // Not offered: the data passes through in its own format.
    {"i8 has no a8", Format::I8, {7, 9}, Format::A8, Format::I8, {7, 9}},
    {"rgb888 has no a8", Format::RGB888, {1, 2, 3}, Format::A8, Format::RGB888, {1, 2, 3}},
    {"automatic keeps the source",
     Format::RGBA8888,
     {1, 2, 3, 4},
     Format::AUTO,
     Format::RGBA8888,
     {1, 2, 3, 4}},
    {"same format", Format::RGB888, {1, 2, 3}, Format::RGB888, Format::RGB888, {1, 2, 3}},
    {"rgb565 has no converter", Format::RGB565, {1, 2}, Format::RGBA8888, Format::RGB565, {1, 2}},
    {"compressed target", Format::RGBA8888, {1, 2, 3, 4}, Format::PVRTC4, Format::RGBA8888, {1, 2, 3, 4}},
    // Whole source pixels only: the trailing byte of a cut pixel is ignored.
    {"cut pixel", Format::RGB888, {1, 2, 3, 4}, Format::RGBA8888, Format::RGBA8888, {1, 2, 3, 255}},
};

TEST(PixelFormatConversion, ConvertsByThePixelRules)
{
    for (const Conversion& c : kConversions)
    {
        SCOPED_TRACE(c.name);
        unsigned char* out = nullptr;
        size_t outLength = 0;
        const Format produced =
            tesmo::convertPixelData(c.input.data(), c.input.size(), c.source, c.target, &out, &outLength);
        EXPECT_EQ(produced, c.produced);
        ASSERT_NE(out, nullptr);
        // Comparing whole vectors checks outLength too: the cut pixel row has 4 input bytes, which
        // hold one RGB888 pixel, so exactly 4 RGBA bytes must come out.
        EXPECT_EQ(Bytes(out, out + outLength), c.output);
        // The returned format alone tells who owns the buffer. A different format means a new
        // allocation to free; the same one means that out points into the row's input vector and
        // must not be freed.
        const bool converted = produced != c.source;
        EXPECT_EQ(out != c.input.data(), converted) << "only converted data is a new buffer";
        if (converted)
            std::free(out);
    }
}

TEST(PixelFormatConversion, TextureFormOfTheConversionReportsSignedLengths)
{
    // Two RGB888 pixels, so conversion to RGBA8888 gives 2 * 4 = 8 bytes and a pass-through gives
    // 6.
    const Bytes rgb = {10, 20, 30, 40, 50, 60};
    unsigned char* out = nullptr;
    ssize_t outLength = 0;
    EXPECT_EQ(Texture2D::convertDataToFormat(rgb.data(), static_cast<ssize_t>(rgb.size()), Format::RGB888,
                                             Format::RGBA8888, &out, &outLength),
              Format::RGBA8888);
    EXPECT_EQ(outLength, 8);
    // Freed now because the second call overwrites out with another pointer.
    std::free(out);

    EXPECT_EQ(Texture2D::convertDataToFormat(rgb.data(), static_cast<ssize_t>(rgb.size()), Format::RGB888,
                                             Format::AUTO, &out, &outLength),
              Format::RGB888);
    // This result borrows the storage of rgb, so no free follows.
    EXPECT_EQ(out, rgb.data());
    EXPECT_EQ(outLength, 6);
}

} // namespace
