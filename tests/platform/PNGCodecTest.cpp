// How much pixel data a PNG's header may claim for the bytes of pixel data the file holds: deflate
// makes at most 1032 bytes of one, and every row of pixels starts on a byte of its own.

#include "platform/Image.h"

#include "ImageFixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace tesmo::test
{
namespace png_codec
{
namespace
{

// A picture of one row, as libpng writes it, of the colour type and depth at that width.
struct RowCase
{
    const char* name;
    int colourType;
    int bitDepth;
    std::uint32_t width;
    // The bytes of one row before filtering, worked out by hand: width x bits a pixel, rounded
    // up to whole bytes.
    std::uint32_t rowBytes;
    bool interlaced = false;
};

const std::vector<RowCase> kRows = {
    {"1-bit grey, 9 wide: 9 bits", PNG_COLOR_TYPE_GRAY, 1, 9, 2},
    {"1-bit grey, 1 wide: 1 bit", PNG_COLOR_TYPE_GRAY, 1, 1, 1},
    {"1-bit grey, 15 wide: 15 bits", PNG_COLOR_TYPE_GRAY, 1, 15, 2},
    {"1-bit grey, 17 wide: 17 bits", PNG_COLOR_TYPE_GRAY, 1, 17, 3},
    {"1-bit grey, 16 wide: 16 bits, no rounding", PNG_COLOR_TYPE_GRAY, 1, 16, 2},
    {"2-bit grey, 5 wide: 10 bits", PNG_COLOR_TYPE_GRAY, 2, 5, 2},
    {"2-bit grey, 3 wide: 6 bits", PNG_COLOR_TYPE_GRAY, 2, 3, 1},
    {"4-bit grey, 3 wide: 12 bits", PNG_COLOR_TYPE_GRAY, 4, 3, 2},
    {"4-bit grey, 1 wide: 4 bits", PNG_COLOR_TYPE_GRAY, 4, 1, 1},
    {"1-bit palette, 9 wide: 9 bits", PNG_COLOR_TYPE_PALETTE, 1, 9, 2},
    {"2-bit palette, 7 wide: 14 bits", PNG_COLOR_TYPE_PALETTE, 2, 7, 2},
    {"4-bit palette, 5 wide: 20 bits", PNG_COLOR_TYPE_PALETTE, 4, 5, 3},
    {"8-bit palette, 3 wide", PNG_COLOR_TYPE_PALETTE, 8, 3, 3},
    {"8-bit grey, 3 wide", PNG_COLOR_TYPE_GRAY, 8, 3, 3},
    {"16-bit grey, 3 wide", PNG_COLOR_TYPE_GRAY, 16, 3, 6},
    {"8-bit grey and alpha, 3 wide", PNG_COLOR_TYPE_GRAY_ALPHA, 8, 3, 6},
    {"8-bit RGB, 3 wide", PNG_COLOR_TYPE_RGB, 8, 3, 9},
    {"16-bit RGB, 2 wide", PNG_COLOR_TYPE_RGB, 16, 2, 12},
    {"8-bit RGBA, 2 wide", PNG_COLOR_TYPE_RGB_ALPHA, 8, 2, 8},
    {"16-bit RGBA, 1 wide", PNG_COLOR_TYPE_RGB_ALPHA, 16, 1, 8},
    {"1-bit grey, 9 wide, interlaced", PNG_COLOR_TYPE_GRAY, 1, 9, 2, true},
    {"4-bit palette, 5 wide, interlaced", PNG_COLOR_TYPE_PALETTE, 4, 5, 3, true},
};

Bytes oneRowPng(const RowCase& row)
{
    PngSpec spec;
    spec.width = static_cast<int>(row.width);
    spec.height = 1;
    spec.colourType = row.colourType;
    spec.bitDepth = row.bitDepth;
    spec.interlaced = row.interlaced;
    Bytes bytes(row.rowBytes);
    for (std::size_t at = 0; at < bytes.size(); ++at)
        bytes[at] = static_cast<std::uint8_t>(0xA5 ^ (37 * at));
    if (row.colourType == PNG_COLOR_TYPE_PALETTE)
    {
        // Every index a row of that depth can hold names an entry.
        for (int entry = 0; entry < (1 << row.bitDepth); ++entry)
            spec.palette.push_back({static_cast<png_byte>(entry), 0, static_cast<png_byte>(255 - entry)});
    }
    spec.rows = {bytes};
    return pngFile(spec);
}

// The file with a second pixel-data chunk of `padding` zeros before its end chunk.
Bytes withPaddingChunk(Bytes png, std::uint32_t padding)
{
    const Bytes chunk = pngChunk("IDAT", Bytes(padding, 0), padding);
    png.insert(png.end() - 12, chunk.begin(), chunk.end());
    return png;
}

struct Loaded
{
    bool loaded = false;
    std::string failure;
};

// As a script's cc.Image:initWithImageFile loads it.
Loaded loadFile(const std::string& name, const Bytes& bytes)
{
    const std::string path = tempPath(name);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    auto* image = new Image();
    ::testing::internal::CaptureStdout();
    Loaded loaded{image->initWithImageFile(path), ""};
    ::testing::internal::GetCapturedStdout();
    loaded.failure = image->getFailure();
    image->release();
    std::remove(path.c_str());
    return loaded;
}

// Rows are sized whole, for every depth and colour type: a header claiming height rows of the
// row's bytes needs height x row bytes / 1032 bytes of pixel data. With exactly that many the
// bound lets the file through (padded with zeros to that many), and libpng finds the data does not
// unpack that far; one byte fewer and the bound refuses it, saying why.
TEST(PNGCodec, PixelDataIsBoundedByWholeBytesARow)
{
    for (std::size_t index = 0; index < kRows.size(); ++index)
    {
        const RowCase& row = kRows[index];
        SCOPED_TRACE(row.name);
        // A refused file is not read again until it changes: each file has a name of its own.
        const std::string number = std::to_string(index);
        const Bytes png = oneRowPng(row);
        ASSERT_TRUE(decodeImage(png) != nullptr) << "the one row as written loads";
        const std::uint32_t written = pngPixelDataBytes(png);
        // The fewest bytes of pixel data, a multiple of the row's bytes past what libpng wrote, and
        // the height whose rows 1032 times those bytes hold exactly.
        const std::uint32_t atBound = (written / row.rowBytes + 1) * row.rowBytes;
        const std::uint32_t height = atBound / row.rowBytes * 1032;
        const Bytes claimed = withPngSize(png, row.width, height);

        const Loaded enough =
            loadFile("at-bound-" + number + ".png", withPaddingChunk(claimed, atBound - written));
        EXPECT_FALSE(enough.loaded);
        // libpng's own lines: the padding past the end of its stream, then the rows it lacks.
        EXPECT_EQ(enough.failure, "libpng: IDAT: Extra compressed data; Not enough image data");

        const Loaded shortByOne =
            loadFile("short-" + number + ".png", withPaddingChunk(claimed, atBound - 1 - written));
        EXPECT_FALSE(shortByOne.loaded);
        EXPECT_EQ(shortByOne.failure, "holds " + std::to_string(atBound - 1) +
                                          " bytes of pixel data, too few for " + std::to_string(row.width) +
                                          " x " + std::to_string(height) + " pixels");
    }
}

} // namespace
} // namespace png_codec
} // namespace tesmo::test
