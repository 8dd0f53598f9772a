/*
 * Checks textures from the pixel format table through upload to the pixels that reach the screen.
 * Images or raw bytes go into a Texture2D, and the result is judged in three ways: by the
 * texture's own getters, by GL state read back, and by colours read from the viewport after
 * drawing. Where the point is which GL calls happen, a recorder counts them or makes one fail.
 * Several tests change settings shared by the whole process, such as the default pixel format or
 * the content scale factor, and put a value back before they end.
 */
#include "renderer/Texture2D.h"

#include "core/StringUtils.h"
#include "platform/Image.h"
#include "platform/ImageFixtures.h"
#include "renderer/GLCallTable.h"
#include "renderer/TextureTestSupport.h"
#include "support/GLCallRecorder.h"
#include "support/ScopedCapabilities.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <utility>

namespace
{

using tesmo::Texture2D;
using Format = Texture2D::PixelFormat;

// Marks the GL format and type of compressed rows, which have neither. Converting -1 to the
// unsigned GLenum gives its largest value.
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
    // Equal sizes, together with every expected row being found below, mean the table can hold no
    // extra format. A new row in the table therefore needs one here too.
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
    // These formats have no table row, and the lookup answers 0 for them instead of failing. A
    // caller that divides by the result has to check for it first.
    for (const Format format : {Format::NONE, Format::AUTO, Format::ETC, Format::S3TC_DXT5, Format::ATC_RGB})
    {
        EXPECT_EQ(Texture2D::getBitsPerPixelForFormat(format), 0) << static_cast<int>(format);
    }
}

} // namespace

namespace
{

using tesmo::GLCallTable;
using tesmo::Rect;
using tesmo::Size;
using tesmo::test::Bytes;
using tesmo::test::GLCallRecorder;
using tesmo::test::Pixel;
using tesmo::test::RefPtr;
using tesmo::test::ScopedCapabilities;
using tesmo::test::TextureGLTest;

using Texture2DTest = TextureGLTest;

// An image holding RGBA8888 pixels, as the decoders leave them.
RefPtr<tesmo::Image> rgbaImage(const Bytes& pixels, int width, int height)
{
    RefPtr<tesmo::Image> image(new tesmo::Image());
    EXPECT_TRUE(image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), width, height, 8));
    return image;
}

// An image decoded from an RGB PNG, so its render format is RGB888.
RefPtr<tesmo::Image> rgbImage(const Bytes& pixels, int width, int height)
{
    using namespace tesmo::test;
    const Bytes png =
        pngFile({width, height, PNG_COLOR_TYPE_RGB, 8, rowsOf(pixels, width, height, 3), {}, {}, false});
    RefPtr<tesmo::Image> image(new tesmo::Image());
    EXPECT_TRUE(image->initWithImageData(png.data(), static_cast<ssize_t>(png.size())));
    EXPECT_EQ(image->getRenderFormat(), Format::RGB888);
    return image;
}

// The rectangle runs from -1 to 1 on both axes and so fills the viewport. Alias parameters switch
// off blending between texels; with linear filtering, a pixel read near a texel's border would mix
// in its neighbours.
void drawCoveringTheViewport(Texture2D* texture)
{
    texture->setAliasTexParameters();
    texture->drawInRect(Rect(-1.0f, -1.0f, 2.0f, 2.0f));
}

// Asks GL itself for the value, so it shows what the last upload left behind and not what the
// texture believes it set.
GLint unpackAlignment()
{
    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    return alignment;
}

TEST_F(Texture2DTest, TwoByTwoTextureDrawsItsFourColours)
{
    // Rows from the top: red, green / blue, white.
    const Bytes pixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    RefPtr<Texture2D> texture = makeTexture(pixels, Format::RGBA8888, 2, 2);
    ASSERT_NE(texture->getGLProgram(), nullptr);
    EXPECT_EQ(texture->getMaxS(), 1.0f);
    EXPECT_EQ(texture->getContentSizeInPixels(), Size(2, 2));

    drawCoveringTheViewport(texture.get());

    // The second argument of pixelAtQuarter counts from the bottom, as GL does, so (0, 1) is the
    // upper left quarter and shows the first texel of the data, red.
    EXPECT_EQ(pixelAtQuarter(0, 1), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(pixelAtQuarter(1, 1), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(pixelAtQuarter(0, 0), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(pixelAtQuarter(1, 0), (Pixel{255, 255, 255, 255}));
}

TEST_F(Texture2DTest, DefaultFormatConvertsImagesAndKeepsRgbOpaque)
{
    // The default belongs to the class, so it applies to each later initWithImage call without an
    // explicit format, until it is set to AUTO further down.
    Texture2D::setDefaultAlphaPixelFormat(Format::RGBA4444);

    RefPtr<tesmo::Image> rgb = rgbImage({0xF0, 0x80, 0x10, 0xF0, 0x80, 0x10}, 2, 1);
    RefPtr<Texture2D> fromRgb(new Texture2D());
    ASSERT_TRUE(fromRgb->initWithImage(rgb.get()));
    EXPECT_EQ(fromRgb->getPixelFormat(), Format::RGBA4444);
    EXPECT_STREQ(fromRgb->getStringForFormat(), "RGBA4444");
    drawCoveringTheViewport(fromRgb.get());
    // Each channel keeps its upper four bits and is widened again by repeating them: 0xF0 becomes
    // 15 and reads back as 0xFF, 0x80 becomes 8 and then 0x88, 0x10 becomes 1 and then 0x11. RGB
    // input has no alpha, so the conversion must fill in 15 to stay opaque.
    EXPECT_EQ(readPixel(kWidth / 2, kHeight / 2), (Pixel{0xFF, 0x88, 0x11, 0xFF})) << "alpha nibble 15";

    RefPtr<tesmo::Image> rgba = rgbaImage({1, 2, 3, 4}, 1, 1);
    RefPtr<Texture2D> fromRgba(new Texture2D());
    ASSERT_TRUE(fromRgba->initWithImage(rgba.get()));
    EXPECT_EQ(fromRgba->getPixelFormat(), Format::RGBA4444);

    // AUTO leaves the image in its own format, here RGBA8888.
    Texture2D::setDefaultAlphaPixelFormat(Format::AUTO);
    RefPtr<Texture2D> kept(new Texture2D());
    ASSERT_TRUE(kept->initWithImage(rgba.get()));
    EXPECT_EQ(kept->getPixelFormat(), Format::RGBA8888);
    // An explicit format wins over the default.
    ASSERT_TRUE(kept->initWithImage(rgba.get(), Format::RGB565));
    EXPECT_EQ(kept->getPixelFormat(), Format::RGB565);
}

TEST_F(Texture2DTest, PremultipliedAlphaComesFromTheImage)
{
    for (const bool premultiplied : {false, true})
    {
        RefPtr<tesmo::Image> image(new tesmo::Image());
        // No colour exceeds the alpha of 40, so the pixel is valid whether or not it is read as
        // premultiplied.
        const Bytes pixel = {10, 20, 30, 40};
        ASSERT_TRUE(image->initWithRawData(pixel.data(), 4, 1, 1, 8, premultiplied));
        RefPtr<Texture2D> texture(new Texture2D());
        ASSERT_TRUE(texture->initWithImage(image.get()));
        EXPECT_EQ(texture->hasPremultipliedAlpha(), premultiplied);
    }
}

// GL expects each row to start at a multiple of the unpack alignment, and these rows are tightly
// packed. The alignment must therefore divide the row length: the largest of 8, 4, 2 and 1 that
// does is chosen, so 24 bytes give 8 and 9 bytes give 1. With several levels the row length
// changes from one to the next, and 1 fits them all.
TEST_F(Texture2DTest, UnpackAlignmentFollowsTheRowLength)
{
    struct Case
    {
        Format format;
        int width;
        int levels;
        GLint alignment;
    };
    const Case cases[] = {
        {Format::RGB888, 3, 1, 1},   // 9 bytes per row
        {Format::RGBA8888, 4, 1, 8}, // 16
        {Format::RGBA8888, 1, 1, 4}, // 4
        {Format::RGB565, 1, 1, 2},   // 2
        {Format::RGB888, 8, 1, 8},   // 24
        {Format::RGBA8888, 4, 2, 1}, // several levels
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "format " << static_cast<int>(c.format) << " width " << c.width);
        // Bytes per row times the four rows: RGB888 at width 3 gives 3 * 24 / 8 * 4 = 36.
        const size_t bytes =
            static_cast<size_t>(c.width) * Texture2D::getBitsPerPixelForFormat(c.format) / 8 * 4;
        Bytes pixels(bytes, 0x7F);
        tesmo::MipmapInfo levels[2];
        levels[0].address = pixels.data();
        levels[0].len = static_cast<int>(pixels.size());
        // Level 1 reuses the bytes of level 0. It is half as wide and half as high, so the buffer
        // holds more than it reads.
        levels[1] = levels[0];
        // The alignment starts at a known 2, so a result of 1, 4 or 8 can only come from the
        // upload.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
        RefPtr<Texture2D> texture(new Texture2D());
        ASSERT_TRUE(texture->initWithMipmaps(levels, c.levels, c.format, c.width, 4));
        EXPECT_EQ(unpackAlignment(), c.alignment);
        EXPECT_EQ(texture->hasMipmaps(), c.levels > 1);
    }
}

TEST_F(Texture2DTest, ImagesLargerThanTheGpuTakesAreRefused)
{
    tesmo::Configuration::Capabilities small = tesmo::Configuration::getInstance()->getCapabilities();
    // Lowering the limit to 4 lets images of 5 pixels exceed it, without the huge buffers a real
    // limit would call for. One case exceeds it in width and one in height, so both are compared.
    small.maxTextureSize = 4;
    ScopedCapabilities capabilities(small);
    struct Case
    {
        int width;
        int height;
        bool accepted;
    };
    for (const Case c : {Case{4, 4, true}, Case{5, 4, false}, Case{4, 5, false}})
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        RefPtr<tesmo::Image> image =
            rgbaImage(Bytes(static_cast<size_t>(c.width * c.height * 4), 0), c.width, c.height);
        RefPtr<Texture2D> texture(new Texture2D());
        GLCallRecorder calls;
        EXPECT_EQ(texture->initWithImage(image.get()), c.accepted);
        // A refused image must be turned away before a texture name is generated, so nothing is
        // left to release.
        EXPECT_EQ(calls.count(&GLCallTable::genTextures), c.accepted ? 1 : 0);
    }
}

TEST_F(Texture2DTest, FailedUploadIsReported)
{
    RefPtr<tesmo::Image> image = rgbaImage(Bytes(16, 0xFF), 2, 2);
    RefPtr<Texture2D> texture(new Texture2D());
    {
        GLCallRecorder calls;
        // The recorder makes the next texImage2D call report an error, which initWithImage has to
        // notice and return as false. The inner block ends the recording, and the same texture
        // object must then load the same image, so a failed attempt may not leave it unusable.
        calls.raiseErrorOnNextCall(&GLCallTable::texImage2D, GL_OUT_OF_MEMORY);
        EXPECT_FALSE(texture->initWithImage(image.get()));
    }
    EXPECT_TRUE(texture->initWithImage(image.get()));
}

TEST_F(Texture2DTest, AnErrorLeftByEarlierCallsDoesNotFailTheUpload)
{
    RefPtr<tesmo::Image> image = rgbaImage(Bytes(16, 0xFF), 2, 2);
    RefPtr<Texture2D> texture(new Texture2D());
    // Neither value is a capability GL knows, so each call raises GL_INVALID_ENUM. GL keeps an
    // error until glGetError reads it, so an upload that checks for errors only afterwards would
    // take this old one for its own. The last check shows that nothing stays pending.
    glEnable(0xFFFF);
    glEnable(0xFFFE);
    EXPECT_TRUE(texture->initWithImage(image.get()));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(Texture2DTest, RefusesDataThatDoesNotCoverItsPixels)
{
    // A 2 x 2 RGBA8888 texture needs 2 * 2 * 4 = 16 bytes, so 15 is one short. The A8 call has
    // bytes enough but a width of 0, and the last call has no levels at all.
    const Bytes pixels(15, 0);
    RefPtr<Texture2D> texture(new Texture2D());
    GLCallRecorder calls;
    EXPECT_FALSE(texture->initWithData(pixels.data(), 15, Format::RGBA8888, 2, 2, Size(2, 2)));
    EXPECT_FALSE(texture->initWithData(pixels.data(), 15, Format::ETC, 2, 2, Size(2, 2))) << "no table row";
    EXPECT_FALSE(texture->initWithData(pixels.data(), 15, Format::A8, 0, 2, Size(0, 2)));
    EXPECT_FALSE(texture->initWithMipmaps(nullptr, 1, Format::A8, 1, 1));
    // Each refusal comes before the first GL call, so bad input can neither create a name nor
    // disturb the bound texture.
    EXPECT_EQ(calls.totalCount(), 0);
    EXPECT_EQ(texture->getName(), 0u);
}

TEST_F(Texture2DTest, FilterChangesTouchGlOnlyWhenTheyChange)
{
    RefPtr<Texture2D> texture = makeTexture(Bytes(4, 0), Format::RGBA8888, 1, 1);
    GLCallRecorder calls;
    texture->setAliasTexParameters();
    // One call for the minification filter and one for the magnification filter. A new texture
    // filters linearly, so the first switch is a real change; the repeat below must be recognised
    // from the stored state and send nothing.
    EXPECT_EQ(calls.count(&GLCallTable::texParameteri), 2);
    calls.resetCounts();
    texture->setAliasTexParameters();
    EXPECT_EQ(calls.totalCount(), 0);
    texture->setAntiAliasTexParameters();
    EXPECT_EQ(calls.count(&GLCallTable::texParameteri), 2);
}

TEST_F(Texture2DTest, UpdateWithDataReplacesOneRectangle)
{
    RefPtr<Texture2D> texture = makeTexture(Bytes(2 * 2 * 3, 0), Format::RGB888, 2, 2);
    const Bytes yellow = {255, 255, 0};
    // The arguments after the data are x, y, width and height. Position and size count together: x
    // 2 + width 1 = 3 and y 1 + height 2 = 3 both pass the texture's size of 2, so the next two
    // calls are refused.
    EXPECT_TRUE(texture->updateWithData(yellow.data(), 1, 1, 1, 1));
    EXPECT_FALSE(texture->updateWithData(yellow.data(), 2, 1, 1, 1)) << "outside the texture";
    EXPECT_FALSE(texture->updateWithData(yellow.data(), 1, 1, 1, 2)) << "outside the texture";
    drawCoveringTheViewport(texture.get());
    EXPECT_EQ(pixelAtQuarter(1, 0), (Pixel{255, 255, 0, 255})) << "row 1 is the lower one on screen";
    EXPECT_EQ(pixelAtQuarter(0, 0), (Pixel{0, 0, 0, 255}));

    // A texture that was never given any data has no area to update, so even the smallest
    // rectangle at its origin is refused.
    RefPtr<Texture2D> empty(new Texture2D());
    EXPECT_FALSE(empty->updateWithData(yellow.data(), 0, 0, 1, 1));
}

TEST_F(Texture2DTest, ContentSizeOfDataIsThePartShownWhenItFits)
{
    const struct
    {
        Size given;
        Size content;
        float maxS;
        float maxT;
    } cases[] = {
        {Size(3, 2), Size(3, 2), 0.75f, 0.5f},
        {Size(4, 4), Size(4, 4), 1.0f, 1.0f},
        {Size(), Size(4, 4), 1.0f, 1.0f},
        {Size(5, 2), Size(4, 4), 1.0f, 1.0f},
        {Size(-1, 2), Size(4, 4), 1.0f, 1.0f},
        {Size(NAN, 2), Size(4, 4), 1.0f, 1.0f},
    };
    const Bytes pixels(4 * 4 * 4, 0);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.given.width) + " x " + std::to_string(c.given.height));
        RefPtr<Texture2D> texture(new Texture2D());
        ASSERT_TRUE(texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()), Format::RGBA8888, 4, 4,
                                          c.given));
        EXPECT_EQ(texture->getContentSizeInPixels(), c.content);
        EXPECT_FLOAT_EQ(texture->getMaxS(), c.maxS);
        EXPECT_FLOAT_EQ(texture->getMaxT(), c.maxT);
    }
}

TEST_F(Texture2DTest, ContentSizeIsInPoints)
{
    RefPtr<Texture2D> texture = makeTexture(Bytes(4 * 2 * 4, 0), Format::RGBA8888, 4, 2);
    tesmo::Director* director = tesmo::Director::getInstance();
    const float saved = director->getContentScaleFactor();
    // The factor changes after the texture was made, so the size has to be converted when it is
    // asked for: 4 x 2 pixels at factor 2 are 2 x 1 points. The director is shared, so the saved
    // factor is put back.
    director->setContentScaleFactor(2.0f);
    EXPECT_EQ(texture->getContentSize(), Size(2, 1));
    director->setContentScaleFactor(saved);
    EXPECT_EQ(
        texture->getDescription(),
        tesmo::StringUtils::format(
            "<Texture2D | Name = %u | Dimensions = 4 x 2 | Coordinates = (1.00, 1.00)>", texture->getName()));
}

TEST_F(Texture2DTest, EmptyTextMakesNoTexture)
{
    RefPtr<Texture2D> texture(new Texture2D());
    GLCallRecorder calls;
    // An empty string and a null one are both refused, through either overload, before a texture
    // name is generated.
    EXPECT_FALSE(texture->initWithString("", "Arial", 12));
    EXPECT_FALSE(texture->initWithString(nullptr, tesmo::FontDefinition()));
    EXPECT_EQ(calls.count(&GLCallTable::genTextures), 0);
}

TEST_F(Texture2DTest, SystemFontTextTakesEveryAlignmentAndScalesByTheContentScaleFactor)
{
    using tesmo::TextHAlignment;
    using tesmo::TextVAlignment;
    const Size box(120, 40);
    for (auto h : {TextHAlignment::LEFT, TextHAlignment::CENTER, TextHAlignment::RIGHT})
        for (auto v : {TextVAlignment::TOP, TextVAlignment::CENTER, TextVAlignment::BOTTOM})
        {
            RefPtr<Texture2D> texture(new Texture2D());
            ASSERT_TRUE(texture->initWithString("Hi", "", 16, box, h, v));
            // With a box given, the box decides the texture's size. Alignment only moves the text
            // inside it, so all nine combinations measure the same.
            EXPECT_EQ(texture->getPixelsWide(), 120);
            EXPECT_EQ(texture->getPixelsHigh(), 40);
        }

    // Without a box the text itself determines the size, which makes the effect of the scale
    // factor measurable.
    RefPtr<Texture2D> single(new Texture2D());
    ASSERT_TRUE(single->initWithString("Hi", "", 16));
    tesmo::Director* director = tesmo::Director::getInstance();
    const float saved = director->getContentScaleFactor();
    director->setContentScaleFactor(2.0f);
    RefPtr<Texture2D> doubled(new Texture2D());
    ASSERT_TRUE(doubled->initWithString("Hi", "", 16));
    // The factor can be restored before the comparison because the sizes compared are in pixels,
    // fixed when the texture was made. The tolerance of 2 allows for rounding in the text's
    // measurements.
    director->setContentScaleFactor(saved);
    // Twice the font size in pixels, the same size in points.
    EXPECT_NEAR(doubled->getPixelsWide(), 2 * single->getPixelsWide(), 2);
    EXPECT_NEAR(doubled->getPixelsHigh(), 2 * single->getPixelsHigh(), 2);
}

// The bound texture's filter and wrap parameters as GL holds them: minification, magnification, s, t.
std::array<GLint, 4> boundTexParameters()
{
    std::array<GLint, 4> values{};
    const GLenum names[] = {GL_TEXTURE_MIN_FILTER, GL_TEXTURE_MAG_FILTER, GL_TEXTURE_WRAP_S,
                            GL_TEXTURE_WRAP_T};
    for (size_t i = 0; i < values.size(); ++i)
        glGetTexParameteriv(GL_TEXTURE_2D, names[i], &values[i]);
    return values;
}

// Each case changes all four parameters from the one before (a new texture clamps both axes and
// filters linearly), and the two axes differ, so a call dropped, an axis swapped or the parameters
// landing on another bound texture leave a value the read-back shows.
TEST_F(Texture2DTest, TexParametersReadBackAsSetForEachFilterAndAxis)
{
    RefPtr<Texture2D> texture = makeTexture(Bytes(2 * 2 * 4, 0), Format::RGBA8888, 2, 2);
    RefPtr<Texture2D> other = makeTexture(Bytes(2 * 2 * 4, 0), Format::RGBA8888, 2, 2);
    const std::array<GLint, 4> cases[] = {
        {GL_NEAREST, GL_NEAREST, GL_REPEAT, GL_MIRRORED_REPEAT},
        {GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, GL_MIRRORED_REPEAT, GL_CLAMP_TO_EDGE},
        {GL_NEAREST_MIPMAP_LINEAR, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_REPEAT},
    };
    tesmo::GL::bindTexture2D(texture->getName());
    EXPECT_EQ(boundTexParameters(),
              (std::array<GLint, 4>{GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE}));
    for (const std::array<GLint, 4>& c : cases)
    {
        SCOPED_TRACE(c[0]);
        // With the other texture bound, setTexParameters must bind its own before it sends
        // anything; otherwise the values would land on this one. Binding texture again afterwards
        // makes the read-back independent of what the call left bound.
        tesmo::GL::bindTexture2D(other->getName());
        texture->setTexParameters({static_cast<GLuint>(c[0]), static_cast<GLuint>(c[1]),
                                   static_cast<GLuint>(c[2]), static_cast<GLuint>(c[3])});
        tesmo::GL::bindTexture2D(texture->getName());
        EXPECT_EQ(boundTexParameters(), c);
    }
    tesmo::GL::bindTexture2D(other->getName());
    EXPECT_EQ(boundTexParameters(),
              (std::array<GLint, 4>{GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE}))
        << "another texture kept its own";
}

// Texels a 2 x 2 texture shows along one axis when drawn over twice its size, in the four quarters
// of the screen from where the texture starts: worked out from each wrap mode's definition.
std::array<int, 4> texelsAlongTheAxis(GLint wrap)
{
    // The centres of the four quarters fall on texture coordinates 0.25, 0.75, 1.25 and 1.75.
    // Repeating keeps the fraction, so 1.25 shows texel 0 again. Mirroring runs the second copy
    // backwards, so 1.25 acts as 0.75 and shows texel 1, and 1.75 shows texel 0. Clamping stays on
    // the last texel beyond 1.
    switch (wrap)
    {
    case GL_REPEAT:
        return {0, 1, 0, 1};
    case GL_MIRRORED_REPEAT:
        return {0, 1, 1, 0};
    default:
        return {0, 1, 1, 1};
    }
}

// A repeating background drawn past its texture's edge on both axes: each axis wraps by its own
// mode, so a mode dropped or given to the other axis shows in the pixels.
TEST_F(Texture2DTest, ATextureDrawnPastItsEdgeWrapsEachAxisByItsOwnMode)
{
    // Rows from the top: red, green / blue, white.
    const Bytes pixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    // Indexed by row from the top and then by column, the same order as the bytes above.
    const Pixel texels[2][2] = {{{255, 0, 0, 255}, {0, 255, 0, 255}},
                                {{0, 0, 255, 255}, {255, 255, 255, 255}}};
    RefPtr<Texture2D> texture = makeTexture(pixels, Format::RGBA8888, 2, 2);
    // Raising both limits to 2 stretches the drawn coordinates over two texture lengths per axis.
    // This has to follow the upload, which sets them itself.
    texture->setMaxS(2.0f);
    texture->setMaxT(2.0f);
    const std::pair<GLint, GLint> cases[] = {
        {GL_REPEAT, GL_CLAMP_TO_EDGE},
        {GL_CLAMP_TO_EDGE, GL_MIRRORED_REPEAT},
        {GL_MIRRORED_REPEAT, GL_REPEAT},
    };
    for (const auto& [wrapS, wrapT] : cases)
    {
        SCOPED_TRACE(std::to_string(wrapS) + " " + std::to_string(wrapT));
        // Nearest filtering keeps each sample to one texel, so the colours can be compared exactly
        // even at the seams between copies.
        texture->setTexParameters(
            {GL_NEAREST, GL_NEAREST, static_cast<GLuint>(wrapS), static_cast<GLuint>(wrapT)});
        texture->drawInRect(Rect(-1.0f, -1.0f, 2.0f, 2.0f));
        const std::array<int, 4> columns = texelsAlongTheAxis(wrapS);
        // The texture's first row is drawn at the top.
        const std::array<int, 4> rowsFromTheTop = texelsAlongTheAxis(wrapT);
        for (int x = 0; x < 4; ++x)
            for (int y = 0; y < 4; ++y)
                EXPECT_EQ(readPixel(kWidth / 8 + x * kWidth / 4, kHeight - kHeight / 8 - y * kHeight / 4),
                          texels[rowsFromTheTop[y]][columns[x]])
                    << "quarter " << x << " from the left, " << y << " from the top";
    }
}

TEST_F(Texture2DTest, ReleasedTextureForgetsItsName)
{
    RefPtr<Texture2D> texture = makeTexture(Bytes(4, 0), Format::RGBA8888, 1, 1);
    // The name is copied first because the texture reports 0 once released. It must not be 0 to
    // begin with, since glIsTexture answers false for 0 anyway and the last check would then prove
    // nothing.
    const GLuint name = texture->getName();
    ASSERT_NE(name, 0u);
    texture->releaseGLTexture();
    EXPECT_EQ(texture->getName(), 0u);
    EXPECT_EQ(glIsTexture(name), GL_FALSE);
}

} // namespace
