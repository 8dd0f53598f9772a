// Every decoder reads pictures wider than tall and taller than wide: the width and height come
// from their own fields, and the pixels stand where the file put them.

#include "platform/Image.h"

#include "ContainerFixtures.h"
#include "platform/ATITCDecoder.h"
#include "platform/ETC1Decoder.h"
#include "platform/KTXFormat.h"
#include "platform/PVRFormat.h"
#include "platform/S3TCDecoder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

using namespace tesmo::test;

using tesmo::Image;
using PixelFormat = tesmo::Texture2D::PixelFormat;

// Gradient pixels made opaque, so that no decoder's premultiplication changes them.
Bytes opaque(int width, int height, int bytesPerPixel)
{
    Bytes pixels = gradient(width, height, 4);
    Bytes out;
    for (std::size_t i = 0; i < pixels.size(); i += 4)
    {
        out.insert(out.end(), pixels.begin() + static_cast<std::ptrdiff_t>(i),
                   pixels.begin() + static_cast<std::ptrdiff_t>(i) + std::min(bytesPerPixel, 3));
        if (bytesPerPixel == 4)
        {
            out.push_back(255);
        }
    }
    return out;
}

// An uncompressed TGA of the RGB rows given (top row first), stored bottom row first as BGR.
Bytes tgaOf(const Bytes& rgb, int width, int height)
{
    Bytes file(18, 0);
    file[2] = 2;
    file[12] = static_cast<std::uint8_t>(width);
    file[14] = static_cast<std::uint8_t>(height);
    file[16] = 24;
    const std::size_t rowBytes = std::size_t(width) * 3;
    for (std::size_t row = std::size_t(height); row-- > 0;)
    {
        for (std::size_t i = row * rowBytes; i < (row + 1) * rowBytes; i += 3)
        {
            file.insert(file.end(), {rgb[i + 2], rgb[i + 1], rgb[i]});
        }
    }
    return file;
}

// Blocks of bytes that differ, for the block-compressed formats.
Bytes blockBytes(std::size_t length)
{
    Bytes bytes(length);
    for (std::size_t i = 0; i < length; ++i)
    {
        bytes[i] = static_cast<std::uint8_t>(17 + i * 41 + i / 7);
    }
    return bytes;
}

struct DimensionCase
{
    std::string name;
    Bytes file;
    int width;
    int height;
    // The pixels expected, or empty where only the size of the data is checked.
    Bytes pixels;
    std::size_t dataLength;
};

std::vector<DimensionCase> casesOfSize(int w, int h)
{
    const std::string size = std::to_string(w) + " x " + std::to_string(h);
    const std::size_t rgba = std::size_t(w) * h * 4;
    const std::size_t blocks = std::size_t(w / 4) * (h / 4);
    std::vector<DimensionCase> cases;

    const Bytes rgbaPixels = opaque(w, h, 4);
    const Bytes rgbPixels = opaque(w, h, 3);
    cases.push_back({"PNG " + size, rgbaPng(rgbaPixels, w, h), w, h, rgbaPixels, rgba});
    cases.push_back({"WebP " + size, webpFile(rgbaPixels, w, h), w, h, rgbaPixels, rgba});
    cases.push_back({"TIFF " + size, tiffFile(rgbaPixels, w, h, "dimensions.tif"), w, h, rgbaPixels, rgba});
    cases.push_back({"TGA " + size, tgaOf(rgbPixels, w, h), w, h, rgbPixels, rgbPixels.size()});
    // Lossy: the size only here, the pixels below.
    cases.push_back({"JPEG " + size, jpegFile(rgbPixels, w, h, 3, 100), w, h, {}, rgbPixels.size()});

    cases.push_back({"PVR 2 " + size, pvr2File(std::uint32_t(w), std::uint32_t(h), 0x12, std::uint32_t(rgba), rgba),
                     w, h, levelBytes(rgba), rgba});
    cases.push_back({"PVR 3 " + size,
                     pvr3File(static_cast<std::uint64_t>(tesmo::PVR3TexturePixelFormat::RGBA8888), std::uint32_t(w),
                              std::uint32_t(h), 0, 1, {}, rgba),
                     w, h, levelBytes(rgba), rgba});

    const Bytes etc = blockBytes(blocks * 8);
    Bytes etcPixels(std::size_t(w) * h * 3);
    tesmo::etc1_decode_image(etc.data(), etc.size(), etcPixels.data(), etcPixels.size(), unsigned(w), unsigned(h), 3,
                             unsigned(w) * 3);
    cases.push_back({"ETC1 " + size, pkmFile(unsigned(w), unsigned(h), etc), w, h, etcPixels, etcPixels.size()});

    const Bytes dxt = blockBytes(blocks * 8);
    Bytes dxtPixels(rgba);
    tesmo::s3tc_decode(dxt.data(), dxt.size(), dxtPixels.data(), dxtPixels.size(), w, h, tesmo::S3TCDecodeFlag::DXT1);
    cases.push_back({"S3TC " + size, ddsFile(std::uint32_t(w), std::uint32_t(h), 1, "DXT1", dxt), w, h, dxtPixels,
                     rgba});

    const Bytes atc = blockBytes(blocks * 8);
    Bytes atcPixels(rgba);
    tesmo::atitc_decode(atc.data(), atc.size(), atcPixels.data(), atcPixels.size(), w, h,
                        tesmo::ATITCDecodeFlag::ATC_RGB);
    cases.push_back({"ATITC " + size, ktxFile(tesmo::kGLAtcRgb, std::uint32_t(w), std::uint32_t(h), 1, {}, {atc}), w,
                     h, atcPixels, rgba});
    return cases;
}

TEST(ImageDimensions, EveryDecoderReadsWideAndTallPicturesTheRightWayRound)
{
    for (const auto& [w, h] : {std::pair{8, 4}, std::pair{4, 8}, std::pair{16, 4}})
    {
        for (const DimensionCase& each : casesOfSize(w, h))
        {
            SCOPED_TRACE(each.name);
            const auto image = decodeImage(each.file);
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(image->getWidth(), each.width);
            EXPECT_EQ(image->getHeight(), each.height);
            EXPECT_EQ(static_cast<std::size_t>(image->getDataLen()), each.dataLength);
            if (!each.pixels.empty())
            {
                EXPECT_EQ(pixelsOf(*image), each.pixels);
            }
        }
    }
}

TEST(ImageDimensions, AJpegKeepsItsRowsAndColumns)
{
    // Red grows along x and green along y: a picture read across instead of down differs by far
    // more than the encoder's loss.
    for (const auto& [w, h] : {std::pair{16, 8}, std::pair{8, 16}})
    {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        const Bytes pixels = opaque(w, h, 3);
        const auto image = decodeImage(jpegFile(pixels, w, h, 3, 100));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->getWidth(), w);
        EXPECT_EQ(image->getHeight(), h);
        EXPECT_LT(meanDifference(pixelsOf(*image), pixels), 6.0);
    }
}

} // namespace
