/*
 * Saves images to the temporary folder and reads them back, to pin down which encoder a file name
 * picks, which channels are written and what happens to alpha. Pixels enter through rawImage, go
 * out through saveToFile and return through decodeFile. Reading an RGBA PNG premultiplies its
 * colours, so the expected pixels are premultiplied even where the file holds straight alpha.
 * Files that were written are removed at the end of their case.
 */
#include "platform/Image.h"

#include "ImageFixtures.h"
#include "platform/PixelConversions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{

using tesmo::Image;
using tesmo::test::Bytes;
using PixelFormat = tesmo::Texture2D::PixelFormat;

using tesmo::test::decodeImage;
using tesmo::test::ImagePtr;
using tesmo::test::pixelsOf;

// The flag only declares how the given bytes are already stored, and saving relies on it. The
// bytes must fill width x height pixels of four bytes, or initialisation is refused.
ImagePtr rawImage(const Bytes& rgba, int width, int height, bool premultiplied)
{
    ImagePtr image(new Image);
    EXPECT_TRUE(image->initWithRawData(rgba.data(), static_cast<ssize_t>(rgba.size()), width, height, 8,
                                       premultiplied));
    return image;
}

// Reads the bytes itself and decodes from memory, so the round trip does not depend on how Image
// finds files. Gives null when decoding fails.
ImagePtr decodeFile(const std::string& path)
{
    const Bytes bytes = tesmo::test::readFile(path);
    ImagePtr image(new Image);
    if (!image->initWithImageData(bytes.data(), static_cast<ssize_t>(bytes.size())))
    {
        return nullptr;
    }
    return image;
}

// Keeps three bytes of every four, so {1, 2, 3, 4, 5, 6, 7, 8} becomes {1, 2, 3, 5, 6, 7}. The
// length must be a multiple of 4.
Bytes withoutAlpha(const Bytes& rgba)
{
    Bytes rgb;
    for (std::size_t i = 0; i < rgba.size(); i += 4)
    {
        rgb.insert(rgb.end(), rgba.begin() + i, rgba.begin() + i + 3);
    }
    return rgb;
}

// The colour type byte of a PNG's IHDR chunk: 2 RGB, 6 RGBA.
int pngColourType(const Bytes& file)
{
    // The 8-byte signature, the chunk's length and type (8), width and height (8) and the bit
    // depth (1) come first, which puts the colour type at byte 25.
    return file.size() > 25 ? file[25] : -1;
}

struct SaveCase
{
    const char* name;
    bool toRgb;
    bool png;
    int pngColourType;
    PixelFormat decodedFormat;
};

TEST(ImageSave, NameAndFlagChooseTheEncoderAndItsChannels)
{
    const int width = 16;
    const int height = 12;
    Bytes premultiplied = tesmo::test::gradient(width, height, 4);
    tesmo::premultiplyRgba(premultiplied.data(), std::size_t(width) * height);
    const auto image = rawImage(premultiplied, width, height, true);

    // The last name shows that ".png" anywhere in it wins over the final extension, and the first
    // that case does not matter. The JPEG comes back as RGB888 although the flag did not ask for
    // RGB, as JPEG holds no alpha.
    const std::vector<SaveCase> cases = {
        {"Shot.PNG", false, true, 6, PixelFormat::RGBA8888},
        {"shot-rgb.png", true, true, 2, PixelFormat::RGB888},
        {"a.jpg", false, false, -1, PixelFormat::RGB888},
        {"a.png.jpg", false, true, 6, PixelFormat::RGBA8888},
    };
    for (const auto& c : cases)
    {
        const std::string path = tesmo::test::tempPath(c.name);
        ASSERT_TRUE(image->saveToFile(path, c.toRgb)) << c.name;
        const Bytes file = tesmo::test::readFile(path);
        ASSERT_GT(file.size(), 8u) << c.name;
        EXPECT_EQ(Image::isPng(file.data(), static_cast<ssize_t>(file.size())), c.png) << c.name;
        EXPECT_EQ(Image::isJpg(file.data(), static_cast<ssize_t>(file.size())), !c.png) << c.name;
        if (c.png)
        {
            EXPECT_EQ(pngColourType(file), c.pngColourType) << c.name;
        }
        const auto back = decodeFile(path);
        ASSERT_NE(back, nullptr) << c.name;
        EXPECT_EQ(back->getRenderFormat(), c.decodedFormat) << c.name;
        if (c.decodedFormat == PixelFormat::RGBA8888)
        {
            // Straight alpha in the file, premultiplied again on reading: the very same pixels.
            EXPECT_EQ(pixelsOf(*back), premultiplied) << c.name;
        }
        else
        {
            // RGB files keep the premultiplied colours as they are, with alpha simply dropped. PNG
            // must match exactly; JPEG is lossy and may be off by 2 on average.
            const Bytes expected = withoutAlpha(premultiplied);
            EXPECT_LE(tesmo::test::meanDifference(pixelsOf(*back), expected), c.png ? 0.0 : 2.0) << c.name;
        }
        std::remove(path.c_str());
    }
}

TEST(ImageSave, StraightAlphaIsWrittenUnchanged)
{
    const Bytes straight = {200, 100, 50, 128, 255, 0, 0, 0, 1, 2, 3, 255, 90, 91, 92, 1};
    const auto image = rawImage(straight, 2, 2, false);
    const std::string path = tesmo::test::tempPath("straight.png");
    ASSERT_TRUE(image->saveToFile(path, false));
    const auto back = decodeFile(path);
    ASSERT_NE(back, nullptr);
    // The reader premultiplies once. Had saving scaled the colours too, the first red would go
    // from 200 to 100 and then to about 50, and the comparison would fail.
    Bytes expected = straight;
    tesmo::premultiplyRgba(expected.data(), 4);
    EXPECT_EQ(pixelsOf(*back), expected);
    std::remove(path.c_str());
}

TEST(ImageSave, AnRgbImageWritesRgb)
{
    const Bytes rgb = tesmo::test::gradient(4, 4, 3);
    Image image;
    const Bytes file =
        tesmo::test::pngFile({4, 4, PNG_COLOR_TYPE_RGB, 8, tesmo::test::rowsOf(rgb, 4, 4, 3), {}, {}, false});
    ASSERT_TRUE(image.initWithImageData(file.data(), static_cast<ssize_t>(file.size())));
    const std::string path = tesmo::test::tempPath("rgb-source.png");
    // The flag is false here, yet the file is RGB: the source has no alpha to write.
    ASSERT_TRUE(image.saveToFile(path, false));
    EXPECT_EQ(pngColourType(tesmo::test::readFile(path)), 2);
    const auto back = decodeFile(path);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(pixelsOf(*back), rgb);
    std::remove(path.c_str());
}

TEST(ImageSave, ReportsWhatCannotBeWritten)
{
    const auto image = rawImage(Bytes(16, 200), 2, 2, false);
    EXPECT_FALSE(image->saveToFile(tesmo::test::tempPath("no-such-folder/shot.png"), false));
    // A default Image holds no pixels, so there is nothing to encode.
    EXPECT_FALSE(Image().saveToFile(tesmo::test::tempPath("empty.png"), false));

    // Only RGBA8888 and RGB888 pixels can be saved.
    const Bytes grey = tesmo::test::pngFile({2, 1, PNG_COLOR_TYPE_GRAY, 8, {{1, 2}}, {}, {}, false});
    Image greyImage;
    ASSERT_TRUE(greyImage.initWithImageData(grey.data(), static_cast<ssize_t>(grey.size())));
    EXPECT_FALSE(greyImage.saveToFile(tesmo::test::tempPath("grey.png"), false));
}

} // namespace
