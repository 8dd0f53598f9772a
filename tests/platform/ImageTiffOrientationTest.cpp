// A TIFF picture reads as its Orientation tag says it is seen, all eight ways, for every kind of
// sample: 5 to 8 store the picture's columns as rows, so width and height swap.

#include "platform/Image.h"

#include "ImageFixtures.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <array>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace tiff_orientation_test
{
namespace
{

using namespace tesmo::test;

// Each kind stores the same six-pixel picture another way. A new kind needs a case in nameOf and
// orientedTiff and an entry in the test's own list; the defaults would report it as planes and
// write it as plain RGB rows.
enum class SampleKind
{
    Rgb,
    Rgba,
    Grey,
    Bilevel,
    BilevelGroup4,
    Palette,
    RgbTiled,
    RgbDeflatedTiles,
    RgbPlanes,
};

const char* nameOf(SampleKind kind)
{
    switch (kind)
    {
    case SampleKind::Rgb:
        return "RGB";
    case SampleKind::Rgba:
        return "RGBA";
    case SampleKind::Grey:
        return "grey";
    case SampleKind::Bilevel:
        return "bilevel";
    case SampleKind::BilevelGroup4:
        return "bilevel, Group 4";
    case SampleKind::Palette:
        return "palette";
    case SampleKind::RgbTiled:
        return "RGB in tiles";
    case SampleKind::RgbDeflatedTiles:
        return "RGB in deflated tiles";
    default:
        return "RGB in planes";
    }
}

using Rgba = std::array<std::uint8_t, 4>;

// The stored picture is 3 x 2, its pixels named A B C (row 0) and D E F (row 1). Bilevel pixels are
// black for A and B and white for the rest: a pattern no turn or mirror of the rectangle keeps.
Rgba colourOf(char letter, SampleKind kind)
{
    const int index = letter - 'A';
    if (kind == SampleKind::Bilevel || kind == SampleKind::BilevelGroup4)
    {
        const std::uint8_t level = index < 2 ? 0 : 255;
        return {level, level, level, 255};
    }
    if (kind == SampleKind::Grey)
    {
        const auto level = std::uint8_t(10 + 40 * index);
        return {level, level, level, 255};
    }
    // Alpha is 255 throughout, so the RGBA kind shares its expected bytes with the RGB kinds,
    // which store no alpha.
    static const Rgba kColours[] = {{200, 10, 10, 255}, {10, 200, 10, 255}, {10, 10, 200, 255},
                                    {200, 200, 10, 255}, {10, 200, 200, 255}, {200, 10, 200, 255}};
    return kColours[index];
}

const char* const kStored[] = {"ABC", "DEF"};

// These tags must be set before any pixels are written, since libtiff sizes rows and strips from
// them. The orientation is only recorded: libtiff stores the rows as they are handed over. The
// planes kind replaces the planar setting afterwards.
void setCommonFields(TIFF* tiff, std::uint16_t orientation, std::uint16_t samples, std::uint16_t bits,
                     std::uint16_t photometric)
{
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 3);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 2);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, orientation);
}

// The stored row's samples, packed as the kind stores them.
Bytes storedRow(int row, SampleKind kind)
{
    Bytes out;
    if (kind == SampleKind::Bilevel || kind == SampleKind::BilevelGroup4)
    {
        std::uint8_t bits = 0;
        // Pixel x goes to bit 7 - x, the leftmost in the top bit, and 1 is white under MINISBLACK.
        // Row ABC gives 0, 0, 1, so the byte is 0x20; row DEF gives 0xE0. The five low bits are
        // padding.
        for (int x = 0; x < 3; ++x)
            bits |= std::uint8_t((colourOf(kStored[row][x], kind)[0] != 0 ? 1 : 0) << (7 - x));
        return {bits};
    }
    for (int x = 0; x < 3; ++x)
    {
        // A palette row holds indexes 0 to 5, which must match the order in which orientedTiff
        // fills the colour map. RGB drops the alpha byte, so its row is 9 bytes against 12 for
        // RGBA.
        const char letter = kStored[row][x];
        const Rgba colour = colourOf(letter, kind);
        if (kind == SampleKind::Grey)
            out.push_back(colour[0]);
        else if (kind == SampleKind::Palette)
            out.push_back(std::uint8_t(letter - 'A'));
        else
            out.insert(out.end(), colour.begin(), colour.begin() + (kind == SampleKind::Rgba ? 4 : 3));
    }
    return out;
}

// Goes through a temporary file: the switch sets the tags, then one of three branches writes the
// pixels as a tile, as planes or as interleaved rows. The file name varies by orientation only, so
// the kinds reuse it in turn.
Bytes orientedTiff(SampleKind kind, std::uint16_t orientation)
{
    const std::string path = tempPath("orientation-" + std::to_string(orientation) + ".tif");
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    switch (kind)
    {
    case SampleKind::Rgba:
    {
        setCommonFields(tiff, orientation, 4, 8, PHOTOMETRIC_RGB);
        const std::uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
        break;
    }
    case SampleKind::Grey:
        setCommonFields(tiff, orientation, 1, 8, PHOTOMETRIC_MINISBLACK);
        break;
    case SampleKind::Bilevel:
    case SampleKind::BilevelGroup4:
        setCommonFields(tiff, orientation, 1, 1, PHOTOMETRIC_MINISBLACK);
        if (kind == SampleKind::BilevelGroup4)
            TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
        break;
    case SampleKind::Palette:
    {
        setCommonFields(tiff, orientation, 1, 8, PHOTOMETRIC_PALETTE);
        // An 8-bit palette needs 256 entries per channel; those past the sixth stay 0 and no pixel
        // uses them. Entries are 16 bits wide, and multiplying by 257 repeats the byte in both
        // halves: 200 becomes 51400, which is 0xC8C8.
        std::vector<std::uint16_t> red(256), green(256), blue(256);
        for (int i = 0; i < 6; ++i)
        {
            const Rgba colour = colourOf(char('A' + i), kind);
            red[i] = std::uint16_t(colour[0] * 257);
            green[i] = std::uint16_t(colour[1] * 257);
            blue[i] = std::uint16_t(colour[2] * 257);
        }
        TIFFSetField(tiff, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
        break;
    }
    default:
        setCommonFields(tiff, orientation, 3, 8, PHOTOMETRIC_RGB);
    }
    if (kind == SampleKind::RgbTiled || kind == SampleKind::RgbDeflatedTiles)
    {
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, 16);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, 16);
        if (kind == SampleKind::RgbDeflatedTiles)
            TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
        // Tile sides must be multiples of 16, so the picture fills just one corner and the rest
        // stays 0. A reader that turned the whole tile would bring this black padding into view.
        // Row 1 starts at byte 48, a full tile row on, not at byte 9.
        Bytes tile(16 * 16 * 3, 0);
        for (int row = 0; row < 2; ++row)
        {
            const Bytes samples = storedRow(row, kind);
            std::copy(samples.begin(), samples.end(), tile.begin() + row * 16 * 3);
        }
        TIFFWriteTile(tiff, tile.data(), 0, 0, 0, 0);
    }
    else if (kind == SampleKind::RgbPlanes)
    {
        // Replaces the interleaved setting from setCommonFields. With two rows per strip each
        // plane is a single strip, so the plane loop is the outer one and finishes a strip before
        // the next starts.
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_SEPARATE);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 2);
        for (std::uint16_t plane = 0; plane < 3; ++plane)
        {
            for (int row = 0; row < 2; ++row)
            {
                const Bytes samples = storedRow(row, kind);
                // Picks one channel out of the interleaved row: for plane 0 of ABC, bytes 0, 3 and
                // 6, which are 200, 10 and 10.
                Bytes one = {samples[plane], samples[3 + plane], samples[6 + plane]};
                TIFFWriteScanline(tiff, one.data(), std::uint32_t(row), plane);
            }
        }
    }
    else
    {
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 2);
        for (int row = 0; row < 2; ++row)
        {
            Bytes samples = storedRow(row, kind);
            TIFFWriteScanline(tiff, samples.data(), std::uint32_t(row), 0);
        }
    }
    // Closing flushes the pending pixels and writes the directory, so the file must not be read
    // before this.
    TIFFClose(tiff);
    Bytes out = readFile(path);
    std::remove(path.c_str());
    return out;
}

// The picture as seen for each orientation, worked out by hand from the TIFF 6.0 definitions of
// which visual side the stored row 0 and column 0 are: rows top first, letters left to right.
const std::map<std::uint16_t, std::vector<std::string>> kSeen = {
    {1, {"ABC", "DEF"}},       // row 0 top, column 0 left
    {2, {"CBA", "FED"}},       // row 0 top, column 0 right
    {3, {"FED", "CBA"}},       // row 0 bottom, column 0 right
    {4, {"DEF", "ABC"}},       // row 0 bottom, column 0 left
    {5, {"AD", "BE", "CF"}},   // row 0 left, column 0 top
    {6, {"DA", "EB", "FC"}},   // row 0 right, column 0 top
    {7, {"FC", "EB", "DA"}},   // row 0 right, column 0 bottom
    {8, {"CF", "BE", "AD"}},   // row 0 left, column 0 bottom
};

TEST(ImageTiffOrientation, EveryOrientationOfEverySampleKindReadsAsSeen)
{
    for (const SampleKind kind : {SampleKind::Rgb, SampleKind::Rgba, SampleKind::Grey, SampleKind::Bilevel,
                                  SampleKind::BilevelGroup4, SampleKind::Palette, SampleKind::RgbTiled,
                                  SampleKind::RgbDeflatedTiles, SampleKind::RgbPlanes})
    {
        for (const auto& [orientation, rows] : kSeen)
        {
            SCOPED_TRACE(std::string(nameOf(kind)) + ", orientation " + std::to_string(orientation));
            const Bytes file = orientedTiff(kind, orientation);
            ImagePtr image(new tesmo::Image);
            ASSERT_TRUE(image->initWithImageData(file.data(), static_cast<ssize_t>(file.size())))
                << image->getFailure();
            // The size comes from the rows as seen: orientation 6 has three rows of two letters,
            // so 2 x 3 is expected from the stored 3 x 2.
            const int width = static_cast<int>(rows[0].size());
            const int height = static_cast<int>(rows.size());
            ASSERT_EQ(image->getWidth(), width);
            ASSERT_EQ(image->getHeight(), height);
            // Four bytes per pixel are expected for every kind, grey and bilevel included.
            // Orientation 6 starts with D then A, so RGB begins 200, 200, 10, 255, 200, 10, 10,
            // 255.
            Bytes expected;
            for (const std::string& row : rows)
            {
                for (const char letter : row)
                {
                    const Rgba colour = colourOf(letter, kind);
                    expected.insert(expected.end(), colour.begin(), colour.end());
                }
            }
            EXPECT_EQ(pixelsOf(*image), expected);
        }
    }
}

} // namespace
} // namespace tiff_orientation_test
