#include "renderer/Texture2D.h"

#include <gtest/gtest.h>

namespace
{

using tesmo::Texture2D;
using Format = Texture2D::PixelFormat;

constexpr GLenum kNone = static_cast<GLenum>(-1);

struct Row
{
    Format format;
    GLenum internalFormat;
    GLenum format_;
    GLenum type;
    int bpp;
    bool compressed;
    bool alpha;
};

// The GL numbers in decimal, as the texture upload and the image readers expect them.
const Row kExpectedRows[] = {
    {Format::BGRA8888, 32993, 32993, 5121, 32, false, true},
    {Format::RGBA8888, 6408, 6408, 5121, 32, false, true},
    {Format::RGBA4444, 6408, 6408, 32819, 16, false, true},
    {Format::RGB5A1, 6408, 6408, 32820, 16, false, true},
    {Format::RGB565, 6407, 6407, 33635, 16, false, false},
    {Format::RGB888, 6407, 6407, 5121, 24, false, false},
    {Format::A8, 6406, 6406, 5121, 8, false, false},
    {Format::I8, 6409, 6409, 5121, 8, false, false},
    {Format::AI88, 6410, 6410, 5121, 16, false, true},
    {Format::PVRTC2, 35841, kNone, kNone, 2, true, false},
    {Format::PVRTC2A, 35843, kNone, kNone, 2, true, true},
    {Format::PVRTC4, 35840, kNone, kNone, 4, true, false},
    {Format::PVRTC4A, 35842, kNone, kNone, 4, true, true},
};

TEST(Texture2DPixelFormats, TableHoldsExactlyTheUploadableFormats)
{
    const auto& table = Texture2D::getPixelFormatInfoMap();
    ASSERT_EQ(table.size(), std::size(kExpectedRows));
    for (const Row& expected : kExpectedRows)
    {
        SCOPED_TRACE(static_cast<int>(expected.format));
        const auto found = table.find(expected.format);
        ASSERT_NE(found, table.end());
        const Texture2D::PixelFormatInfo& info = found->second;
        EXPECT_EQ(info.internalFormat, expected.internalFormat);
        EXPECT_EQ(info.format, expected.format_);
        EXPECT_EQ(info.type, expected.type);
        EXPECT_EQ(info.compressed, expected.compressed);
        EXPECT_EQ(info.alpha, expected.alpha);
        EXPECT_EQ(Texture2D::getBitsPerPixelForFormat(expected.format), expected.bpp);
    }
}

TEST(Texture2DPixelFormats, FormatsWithoutRowHaveNoBitsPerPixel)
{
    for (const Format format : {Format::NONE, Format::AUTO, Format::ETC, Format::S3TC_DXT5, Format::ATC_RGB})
    {
        EXPECT_EQ(Texture2D::getBitsPerPixelForFormat(format), 0) << static_cast<int>(format);
    }
}

} // namespace
