// A TGA picture reads as it is seen, whatever corner its rows start from, its depth, its coding and
// the image ID or unused colour map before its pixels; tile maps keep their own row order.

#include "platform/Image.h"
#include "platform/TGALoader.h"

#include "ImageFixtures.h"
#include "TgaFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tga_files_test
{
namespace
{

using namespace tesmo::test;
using tga::Colour;
using tga::Depth;
using tga::Layout;
using tga::Origin;
using PixelFormat = tesmo::Texture2D::PixelFormat;

constexpr Origin kOrigins[] = {Origin::BottomLeft, Origin::BottomRight, Origin::TopLeft, Origin::TopRight};
constexpr Depth kDepths[] = {Depth::Grey8, Depth::Rgb15, Depth::Rgb16, Depth::Rgba16, Depth::Rgb24, Depth::Rgba32};

// What a picture of the depth holds for the colour, top row first.
Bytes expectedBytes(const tga::Picture& picture, Depth depth)
{
    Bytes out;
    for (const Colour& c : picture.pixels)
    {
        switch (depth)
        {
        case Depth::Grey8:
            out.push_back(c.r);
            break;
        case Depth::Rgba16:
            out.insert(out.end(), {c.r, c.g, c.b, std::uint8_t(c.a >= 128 ? 255 : 0)});
            break;
        case Depth::Rgba32:
            out.insert(out.end(), {c.r, c.g, c.b, c.a});
            break;
        default:
            out.insert(out.end(), {c.r, c.g, c.b});
        }
    }
    return out;
}

PixelFormat expectedFormat(Depth depth)
{
    switch (depth)
    {
    case Depth::Grey8:
        return PixelFormat::I8;
    case Depth::Rgba16:
    case Depth::Rgba32:
        return PixelFormat::RGBA8888;
    default:
        return PixelFormat::RGB888;
    }
}

std::vector<Layout> everyLayout()
{
    std::vector<Layout> layouts;
    for (const Origin origin : kOrigins)
    {
        for (const Depth depth : kDepths)
        {
            for (const bool runLength : {false, true})
            {
                // Run-length greyscale (type 11) is not read.
                if (runLength && depth == Depth::Grey8)
                    continue;
                for (const std::size_t id : {std::size_t(0), std::size_t(6)})
                    layouts.push_back({origin, depth, runLength, id, 0});
            }
        }
        layouts.push_back({origin, Depth::Rgb24, false, 6, 2});
        layouts.push_back({origin, Depth::Rgba32, true, 0, 3});
    }
    return layouts;
}

TEST(ImageTgaFiles, EveryCornerDepthCodingAndIdReadsAsThePictureIsSeen)
{
    const tga::Picture picture = tga::cornersPicture();
    for (const Layout& layout : everyLayout())
    {
        SCOPED_TRACE(tga::nameOf(layout));
        const auto image = decodeImage(tga::fileOf(picture, layout));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->getFileType(), tesmo::Image::Format::TGA);
        EXPECT_EQ(image->getWidth(), 3);
        EXPECT_EQ(image->getHeight(), 2);
        EXPECT_EQ(image->getRenderFormat(), expectedFormat(layout.depth));
        EXPECT_FALSE(image->isPremultipliedAlpha());
        EXPECT_EQ(pixelsOf(*image), expectedBytes(picture, layout.depth));
    }
}

TEST(ImageTgaFiles, AFileCutInsideItsIdOrColourMapIsRefused)
{
    const tga::Picture picture = tga::cornersPicture();
    // The pixels need 18 bytes after the header, the ID and the map; one byte fewer is not enough.
    const Bytes withId = tga::fileOf(picture, {Origin::TopLeft, Depth::Rgb24, false, 6, 0});
    ASSERT_EQ(withId.size(), 18u + 6u + 18u);
    EXPECT_NE(decodeImage(withId), nullptr);
    EXPECT_EQ(decodeImage(resized(withId, withId.size() - 1)), nullptr);
    const Bytes withMap = tga::fileOf(picture, {Origin::TopLeft, Depth::Rgb24, false, 0, 4});
    EXPECT_EQ(decodeImage(resized(withMap, 18 + 12)), nullptr);
}

struct TgaRecordDeleter
{
    void operator()(tesmo::sImageTGA* info) const { tesmo::tgaDestroy(info); }
};

// Tile maps read a cell's tile from its pixel, cell (0, 0) at the bottom left: the record they
// read keeps the bottom row first and 16-bit pixels as stored, from every corner and after an ID.
TEST(ImageTgaFiles, TileMapRecordsKeepTheBottomRowFirstFromEveryCorner)
{
    const tga::Picture picture = tga::cornersPicture();
    for (const Origin origin : kOrigins)
    {
        for (const Depth depth : {Depth::Rgb16, Depth::Rgb24})
        {
            const Layout layout{origin, depth, origin == Origin::TopRight, 6, 0};
            SCOPED_TRACE(tga::nameOf(layout));
            const Bytes file = tga::fileOf(picture, layout);
            const std::unique_ptr<tesmo::sImageTGA, TgaRecordDeleter> record(
                tesmo::tgaLoadBuffer(file.data(), file.size()));
            ASSERT_NE(record, nullptr);
            ASSERT_EQ(record->status, tesmo::kTGAStatusOk);
            EXPECT_EQ(record->flipped, 0);
            Bytes expected;
            for (int y = picture.height - 1; y >= 0; --y)
            {
                for (int x = 0; x < picture.width; ++x)
                {
                    const Colour& c = picture.at(x, y);
                    const Bytes stored = depth == Depth::Rgb24 ? Bytes{c.r, c.g, c.b} : tga::storedPixel(c, depth);
                    expected.insert(expected.end(), stored.begin(), stored.end());
                }
            }
            EXPECT_EQ(Bytes(record->imageData, record->imageData + expected.size()), expected);
        }
    }
}

} // namespace
} // namespace tga_files_test
