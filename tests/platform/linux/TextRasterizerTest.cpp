/*
 * Tests text measuring and drawing, font lookup and the pixel buffer against fonts installed on
 * the machine. The fixture makes a rasterizer for the default family before each of its tests;
 * drawHi sizes a bitmap from the measured layout and draws into it, and inkBox reduces the result
 * to the bounds of its visible pixels. Comparing those bounds with the layout needs no reference
 * images. The DejaVu Sans font has to be installed, since the lookup tests expect its file name.
 */
#include "platform/linux/TextRasterizer.h"
#include "platform/InkBox.h"
#include "platform/linux/FontLocator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

namespace
{

using tesmo::platform::FontLocator;
using tesmo::platform::RgbaBitmap;
using tesmo::platform::RgbColor;
using tesmo::platform::TextLayout;
using tesmo::platform::TextRasterizer;
using tesmo::test::InkBox;
using tesmo::test::inkBoxOf;

constexpr float kRasterFontSize = 32.0f;
constexpr int kMargin = 12;

// Only alpha, the fourth byte of a pixel, decides what counts as ink, so the text's colour has no
// influence on the box.
InkBox inkBox(const RgbaBitmap& bitmap)
{
    return inkBoxOf(bitmap.getWidth(), bitmap.getHeight(),
                    [&](int x, int y) { return bitmap.pixelAt(x, y)[3]; });
}

class TextRasterizerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        font = TextRasterizer::createForName(FontLocator::kDefaultFamily, kRasterFontSize);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use the
        // pointer without checking it again.
        ASSERT_NE(font, nullptr) << "the default font family is not installed";
    }

    // "Hi" drawn with a margin all round, its measured box at (kMargin, kMargin).
    RgbaBitmap drawHi(RgbColor colour, float strokeSize = 0.0f)
    {
        // A maximum width of 0 means no wrapping, so the text stays on one line.
        TextLayout layout = font->layoutText("Hi", 0.0f);
        RgbaBitmap bitmap;
        // Widths are fractional, so they are rounded up before the margins are added: a box 29.3
        // wide gives 30 + 24 = 54 pixels. The margin leaves room for a stroke, which reaches
        // outside the measured box.
        EXPECT_TRUE(bitmap.allocate(static_cast<int>(std::ceil(layout.width)) + 2 * kMargin,
                                    static_cast<int>(std::ceil(layout.height)) + 2 * kMargin));
        // The pen covers both sides of the glyph outline, so the stroke goes first and the fill
        // then covers its inner half.
        if (strokeSize > 0.0f)
            font->strokeLine(bitmap, "Hi", kMargin, kMargin + layout.ascent, colour, strokeSize);
        // The y argument is the baseline, not the top: adding the ascent to the margin puts the
        // top of the line at kMargin.
        font->fillLine(bitmap, "Hi", kMargin, kMargin + layout.ascent, colour);
        return bitmap;
    }

    std::unique_ptr<TextRasterizer> font;
};

TEST_F(TextRasterizerTest, MetricsArePositiveAndConsistent)
{
    tesmo::platform::FontMetrics metrics = font->getFontMetrics();
    EXPECT_GT(metrics.ascent, kRasterFontSize * 0.5f);
    EXPECT_GT(metrics.descent, 0.0f);
    EXPECT_GE(metrics.lineHeight, metrics.ascent + metrics.descent);
    EXPECT_LT(metrics.lineHeight, kRasterFontSize * 2.0f);
}

TEST_F(TextRasterizerTest, MeasuredHiHoldsAllItsInk)
{
    TextLayout layout = font->layoutText("Hi", 0.0f);
    ASSERT_EQ(layout.lines.size(), 1u);
    EXPECT_GT(layout.width, kRasterFontSize * 0.5f);
    EXPECT_FLOAT_EQ(layout.height, layout.lineHeight);

    InkBox ink = inkBox(drawHi({255, 255, 255}));
    ASSERT_FALSE(ink.empty());
    EXPECT_GE(ink.left, kMargin);
    // The right edge is the last inked column itself, hence the strict comparison. With a width of
    // 29.3 the box covers columns 12 to 41, and 42 would already be outside.
    EXPECT_LT(ink.right, kMargin + static_cast<int>(std::ceil(layout.width)));
    EXPECT_GE(ink.top, kMargin);
    EXPECT_LT(ink.bottom, kMargin + static_cast<int>(std::ceil(layout.height)));
    // And it fills the box: no large empty strip on the right.
    EXPECT_GT(ink.right, kMargin + static_cast<int>(layout.width) - 4);
}

TEST_F(TextRasterizerTest, StrokeWidensTheInk)
{
    InkBox plain = inkBox(drawHi({255, 255, 255}));
    InkBox stroked = inkBox(drawHi({255, 255, 255}, 4.0f));
    EXPECT_LT(stroked.left, plain.left);
    EXPECT_GT(stroked.right, plain.right);
    EXPECT_LT(stroked.top, plain.top);
    EXPECT_GT(stroked.bottom, plain.bottom);
    // A pen 4 wide reaches about 2 pixels past the glyph edges.
    EXPECT_LE(plain.left - stroked.left, 3);
    EXPECT_LE(stroked.right - plain.right, 3);
}

// In premultiplied form each colour channel is already scaled by alpha. A full pixel keeps 255,
// 128, 0, while an edge pixel with alpha 51 holds red 51 and green about 51 * 128 / 255 = 25.6.
// The tolerance of 1 allows for rounding either way.
TEST_F(TextRasterizerTest, FillColourIsPremultiplied)
{
    RgbaBitmap bitmap = drawHi({255, 128, 0});
    int opaque = 0;
    int partial = 0;
    for (int y = 0; y < bitmap.getHeight(); ++y)
    {
        for (int x = 0; x < bitmap.getWidth(); ++x)
        {
            auto [r, g, b, a] = bitmap.pixelAt(x, y);
            if (a == 255)
            {
                ++opaque;
                EXPECT_EQ(r, 255);
                EXPECT_EQ(g, 128);
                EXPECT_EQ(b, 0);
            }
            else if (a > 0)
            {
                ++partial;
                EXPECT_EQ(r, a);
                EXPECT_NEAR(g, a * 128 / 255.0, 1.0);
                EXPECT_EQ(b, 0);
            }
        }
    }
    // Without these counts the loop would also pass on a blank bitmap, where neither branch is
    // ever entered.
    EXPECT_GT(opaque, 20);
    EXPECT_GT(partial, 0);
}

TEST_F(TextRasterizerTest, WrapsToAWidthLineByLine)
{
    float hello = font->measureLineWidth("Hello");
    float world = font->measureLineWidth("world");
    // One pixel more than the wider word leaves room for either word but not for both, which
    // forces exactly one break at the space.
    TextLayout layout = font->layoutText("Hello world", std::max(hello, world) + 1.0f);
    ASSERT_EQ(layout.lines.size(), 2u);
    EXPECT_EQ(layout.lines[0].text, "Hello");
    EXPECT_EQ(layout.lines[1].text, "world");
    EXPECT_FLOAT_EQ(layout.lines[0].width, hello);
    EXPECT_FLOAT_EQ(layout.lines[1].width, world);
    // The layout reports the width of its longest line, not the width it was allowed to fill.
    EXPECT_FLOAT_EQ(layout.width, std::max(hello, world));
    EXPECT_FLOAT_EQ(layout.height, 2 * layout.lineHeight);
}

TEST_F(TextRasterizerTest, OddTextMeasuresAndDrawsSafely)
{
    EXPECT_FLOAT_EQ(font->measureLineWidth(""), 0.0f);
    EXPECT_GT(font->measureLineWidth("\xFF\xFE"), 0.0f);         // drawn as missing-glyph boxes
    EXPECT_GT(font->measureLineWidth("\xF0\x9F\x98\x80"), 0.0f); // not in the font
    // A tab measures as four spaces.
    EXPECT_FLOAT_EQ(font->measureLineWidth("a\tb"), font->measureLineWidth("a    b"));
    RgbaBitmap bitmap;
    ASSERT_TRUE(bitmap.allocate(8, 8));
    // The coordinates lie far outside the 8 by 8 bitmap, or are not a number at all; converting
    // such floats to int unchecked would be undefined behaviour in C++. These calls have to leave
    // the bitmap untouched.
    font->fillLine(bitmap, "far away", -5000.0f, 1e9f, {255, 0, 0});
    font->fillLine(bitmap, "nan", std::nanf(""), 4.0f, {255, 0, 0});
    font->strokeLine(bitmap, "no pen", 0.0f, 4.0f, {255, 0, 0}, -2.0f);
    // A right edge of -1 is what inkBox gives when no pixel has any alpha.
    EXPECT_EQ(inkBox(bitmap).right, -1);

    // A pen beyond the limit draws as the widest allowed.
    RgbaBitmap huge;
    RgbaBitmap widest;
    ASSERT_TRUE(huge.allocate(64, 64));
    ASSERT_TRUE(widest.allocate(64, 64));
    font->strokeLine(huge, "W", 0.0f, 32.0f, {255, 0, 0}, 1e9f);
    font->strokeLine(widest, "W", 0.0f, 32.0f, {255, 0, 0}, TextRasterizer::kMaxStrokeSize);
    EXPECT_FALSE(inkBox(huge).empty());
    // Comparing whole buffers shows that the oversized pen was clamped to kMaxStrokeSize; the
    // check above rules out that both are merely blank.
    EXPECT_EQ(huge.takePixels(), widest.takePixels());
}

TEST(TextRasterizer, RefusesBadSizesAndFiles)
{
    std::string font = FontLocator::findDefaultFontFile();
    ASSERT_FALSE(font.empty());
    // NaN compares false with every number, so a test such as size <= 0 || size > max would let it
    // through; it needs a check of its own.
    for (float size : {0.0f, -3.0f, TextRasterizer::kMaxPixelSize + 1.0f, std::nanf("")})
        EXPECT_EQ(TextRasterizer::create(font, size), nullptr) << size;

    std::filesystem::path garbage = std::filesystem::temp_directory_path() / "tesmo-not-a-font.ttf";
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the rasterizer opens it.
    std::ofstream(garbage) << "this is not a font";
    EXPECT_EQ(TextRasterizer::create(garbage.string(), 12.0f), nullptr);
    EXPECT_EQ(TextRasterizer::create("/no/such/font.ttf", 12.0f), nullptr);
    // By name, a file that is no font gives way to the default family.
    std::unique_ptr<TextRasterizer> fallback = TextRasterizer::createForName(garbage.string(), 12.0f);
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->getFontFile(), font);
    std::filesystem::remove(garbage);
}

// First in its suite, so that fontconfig starts on the warm-up thread while this thread asks.
TEST(FontLocator, AnswersTheSameWhileTheWarmUpRuns)
{
    std::jthread warmUp(&FontLocator::warmUp);
    const std::string byCharacter = FontLocator::findFontFileForCharacter(U'A');
    const std::string byFamily = FontLocator::findFamily(FontLocator::kDefaultFamily);
    // The lookups above may overlap the warm-up. Joining here means the default font is asked for
    // once more after it has finished, and the answer must still be the same.
    warmUp.join();
    EXPECT_EQ(std::filesystem::path(byFamily).filename(), "DejaVuSans.ttf");
    EXPECT_EQ(byCharacter, byFamily);
    EXPECT_EQ(FontLocator::findDefaultFontFile(), byFamily);
}

TEST(FontLocator, FindsFontsByFamilyFileNameOrPath)
{
    std::string dejaVu = FontLocator::findFamily("DejaVu Sans");
    ASSERT_FALSE(dejaVu.empty());
    EXPECT_EQ(std::filesystem::path(dejaVu).filename(), "DejaVuSans.ttf");
    EXPECT_EQ(FontLocator::findFontFile("dejavu sans"), dejaVu);
    // The folder need not exist: when the path leads to no file, the last component without its
    // extension is looked up as a family name.
    EXPECT_EQ(FontLocator::findFontFile("fonts/DejaVu Sans.ttf"), dejaVu);
    EXPECT_EQ(FontLocator::findFontFile(dejaVu), dejaVu);
    EXPECT_EQ(FontLocator::findFontFile("DejaVuSans"), dejaVu); // PostScript name
    EXPECT_EQ(FontLocator::findDefaultFontFile(), dejaVu);
    EXPECT_TRUE(FontLocator::findFontFile("No Such Family Anywhere").empty());
    EXPECT_TRUE(FontLocator::findFontFile("").empty());
    EXPECT_EQ(FontLocator::findFontFileForCharacter(U'A'), dejaVu);
}

TEST(FontLocator, FamilyIsTheLastPathComponentWithoutExtension)
{
    EXPECT_EQ(FontLocator::familyOfName("fonts/Marker Felt.ttf"), "Marker Felt");
    EXPECT_EQ(FontLocator::familyOfName("Arial"), "Arial");
    // A trailing slash leaves an empty last component, so there is no family name either.
    EXPECT_EQ(FontLocator::familyOfName("a/b/"), "");
}

TEST(RgbaBitmap, AllocatesWithinLimitsOnly)
{
    RgbaBitmap bitmap;
    EXPECT_TRUE(bitmap.allocate(3, 2));
    // Four bytes a pixel: 3 * 2 * 4 = 24.
    EXPECT_EQ(bitmap.getByteCount(), 24u);
    EXPECT_FALSE(bitmap.allocate(0, 5));
    // A refused allocation also drops the earlier 3 by 2 buffer, so a caller can't go on drawing
    // into the old size.
    EXPECT_EQ(bitmap.getByteCount(), 0u);
    EXPECT_FALSE(bitmap.allocate(RgbaBitmap::kMaxSide, RgbaBitmap::kMaxSide)); // over kMaxBytes
    EXPECT_FALSE(bitmap.allocate(RgbaBitmap::kMaxSide + 1, 1));
}

TEST(RgbaBitmap, BlendsSourceOverInPremultipliedForm)
{
    RgbaBitmap bitmap;
    ASSERT_TRUE(bitmap.allocate(2, 1));
    bitmap.blend(0, 0, {255, 0, 0}, 255);
    // Blue at alpha 128 leaves 127 / 255 of what lies below: red 255 becomes 127, blue becomes
    // 128, and alpha is 128 + 127 = 255.
    bitmap.blend(0, 0, {0, 0, 255}, 128);
    EXPECT_EQ(bitmap.pixelAt(0, 0), (std::array<std::uint8_t, 4>{127, 0, 128, 255}));
    // On an empty pixel only the premultiplying shows: 200 * 51 / 255 = 40 and 100 * 51 / 255 =
    // 20.
    bitmap.blend(1, 0, {200, 100, 0}, 51);
    EXPECT_EQ(bitmap.pixelAt(1, 0), (std::array<std::uint8_t, 4>{40, 20, 0, 51}));
    bitmap.blend(-1, 0, {255, 255, 255}, 255); // outside: ignored
    bitmap.blend(2, 0, {255, 255, 255}, 255);
    // Taking the pixels moves them out, 2 * 1 * 4 = 8 bytes, and leaves the bitmap with no size.
    std::vector<std::uint8_t> pixels = bitmap.takePixels();
    EXPECT_EQ(pixels.size(), 8u);
    EXPECT_EQ(bitmap.getWidth(), 0);
}

} // namespace
