/*
 * Renders short texts through Device::getTextureDataForText and judges the bitmaps by their size,
 * their colours and where their ink lies, not by exact glyph shapes. render gathers one call's
 * outputs in a Rendered, inkBox reduces that to the box its visible pixels fill, and measure lays
 * out the same text with a TextRasterizer to give the expected size. The tests that use measure
 * need the default font family to be installed. A separate test covers the DPI, which is worked
 * out once and then kept.
 */
#include "platform/Device.h"
#include "platform/FileFixtures.h"
#include "platform/InkBox.h"
#include "platform/linux/FontLocator.h"
#include "platform/linux/TextRasterizer.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace
{

using tesmo::Data;
using tesmo::Device;
using tesmo::FontDefinition;
using tesmo::platform::FontLocator;
using tesmo::platform::TextLayout;
using tesmo::platform::TextRasterizer;
using Align = tesmo::Device::TextAlign;
using tesmo::test::InkBox;
using tesmo::test::inkBoxOf;

constexpr int kFontSize = 24;

// What one call gave back.
struct Rendered
{
    Data data;
    // -1 is no possible size, so a call that leaves the outputs alone can be told from one that
    // set them.
    int width = -1;
    int height = -1;
    bool premultiplied = false;

    // There is no bounds check: the data must not be null, and x and y must lie inside the bitmap.
    std::array<std::uint8_t, 4> pixel(int x, int y) const
    {
        // Rows follow one another without padding. The cast comes before the multiplication, so
        // the offset is computed in size_t and not in int.
        const unsigned char* p = data.getBytes() + (static_cast<std::size_t>(y) * width + x) * 4;
        return {p[0], p[1], p[2], p[3]};
    }
};

InkBox inkBox(const Rendered& rendered)
{
    // Alpha alone decides what is ink, so a dark fill counts as much as a bright one.
    return inkBoxOf(rendered.width, rendered.height, [&](int x, int y) { return rendered.pixel(x, y)[3]; });
}

// A width or height of 0 leaves that side unconstrained, and the bitmap then takes the measured
// size of the text.
FontDefinition definitionOf(float width, float height, int size = kFontSize)
{
    FontDefinition definition;
    definition._fontName = FontLocator::kDefaultFamily;
    definition._fontSize = size;
    definition._dimensions = {width, height};
    return definition;
}

Rendered render(const char* text, const FontDefinition& definition, Align align = Align::TOP_LEFT)
{
    Rendered rendered;
    rendered.data = Device::getTextureDataForText(text, definition, align, rendered.width, rendered.height,
                                                  rendered.premultiplied);
    return rendered;
}

// The default font as the test measures it itself.
TextLayout measure(const std::string& text, float maxWidth = 0.0f, int size = kFontSize)
{
    std::unique_ptr<TextRasterizer> font =
        TextRasterizer::createForName(FontLocator::kDefaultFamily, static_cast<float>(size));
    EXPECT_NE(font, nullptr) << "the default font family is not installed";
    // Without the font an empty layout is returned, so the test fails on its expectations instead
    // of crashing on a null pointer.
    return font ? font->layoutText(text, maxWidth) : TextLayout{};
}

// Which third of a length a position falls in: 0, 1 or 2.
int thirdOf(double position, int length)
{
    // For a length of 100, position 33 gives 0, 34 gives 1 and 67 gives 2. The position must be
    // below the length, or the result is 3.
    return static_cast<int>(position * 3.0 / length);
}

// The first getDPI call of the process fixes the value, so this test depends on no earlier call
// having been made under other settings. The second expectation shows that a changed idiom no
// longer matters.
TEST(Device, DpiIsComputedOnceFromScaleAndIdiom)
{
    tesmo::test::ScopedEnvironment environment;
    environment.unset("TESMO_DPI").set("TESMO_CONTENT_SCALE_FACTOR", "2").set("TESMO_DEVICE_IDIOM", "phone");
    EXPECT_EQ(Device::getDPI(), 326);
    environment.set("TESMO_DEVICE_IDIOM", "tablet");
    EXPECT_EQ(Device::getDPI(), 326);
}

TEST(DeviceText, UnconstrainedTextGivesABitmapOfItsMeasuredSize)
{
    Rendered rendered = render("Hi", definitionOf(0, 0));
    TextLayout layout = measure("Hi");
    ASSERT_FALSE(rendered.data.isNull());
    // Rounded up so that a partly covered last column is kept: a measured width of 25.2 needs 26
    // pixels.
    EXPECT_EQ(rendered.width, static_cast<int>(std::ceil(layout.width)));
    EXPECT_EQ(rendered.height, static_cast<int>(std::ceil(layout.height)));
    EXPECT_EQ(rendered.data.getSize(), rendered.width * rendered.height * 4);
    EXPECT_TRUE(rendered.premultiplied);
    EXPECT_FALSE(inkBox(rendered).empty());
}

TEST(DeviceText, VerticalCodePlacesTheTextInItsThird)
{
    // All three codes keep the text at the left, so only its vertical place changes. A third of
    // the 100-pixel box is about 33 pixels, enough for the ink of one line at size 24, so both its
    // top and its bottom must fall in the same third.
    const std::pair<Align, int> cases[] = {{Align::TOP_LEFT, 0}, {Align::LEFT, 1}, {Align::BOTTOM_LEFT, 2}};
    for (auto [align, third] : cases)
    {
        Rendered rendered = render("Hi", definitionOf(200, 100), align);
        // The thirds below are reckoned from 200 × 100, so a bitmap of another size would make
        // them meaningless.
        ASSERT_EQ(rendered.width, 200);
        ASSERT_EQ(rendered.height, 100);
        InkBox ink = inkBox(rendered);
        ASSERT_FALSE(ink.empty());
        EXPECT_EQ(thirdOf(ink.top, 100), third) << static_cast<int>(align);
        EXPECT_EQ(thirdOf(ink.bottom, 100), third) << static_cast<int>(align);
    }
}

TEST(DeviceText, HorizontalCodePlacesTheTextInItsThird)
{
    const std::pair<Align, int> cases[] = {{Align::TOP_LEFT, 0}, {Align::TOP, 1}, {Align::TOP_RIGHT, 2}};
    for (auto [align, third] : cases)
    {
        Rendered rendered = render("Hi", definitionOf(200, 100), align);
        InkBox ink = inkBox(rendered);
        ASSERT_FALSE(ink.empty());
        EXPECT_EQ(thirdOf(ink.left, 200), third) << static_cast<int>(align);
        EXPECT_EQ(thirdOf(ink.right, 200), third) << static_cast<int>(align);
    }
    // Centred both ways: the ink's middle is the bitmap's.
    InkBox centred = inkBox(render("Hi", definitionOf(200, 100), Align::CENTER));
    // The tolerance across allows for the blank space beside the glyphs. It is wider down the page
    // because "Hi" has no descenders, so its ink does not sit in the middle of its line.
    EXPECT_NEAR(centred.centreX(), 100.0, 3.0);
    EXPECT_NEAR(centred.centreY(), 50.0, kFontSize / 2.0);
}

TEST(DeviceText, StrokePadsEverySideByItsSizeRoundedUp)
{
    FontDefinition definition = definitionOf(0, 0);
    Rendered plain = render("Hi", definition);
    definition._stroke = {true, {0, 0, 255}, 1.5f};
    Rendered stroked = render("Hi", definition);
    // 1.5 rounds up to 2 on each side, which adds 4 to the width and 4 to the height.
    EXPECT_EQ(stroked.width, plain.width + 4);
    EXPECT_EQ(stroked.height, plain.height + 4);

    // With a fixed box the padding goes round it: 200 × 100 becomes 204 × 104, whatever the
    // alignment.
    definition._dimensions = {200, 100};
    for (Align align : {Align::TOP_LEFT, Align::CENTER, Align::BOTTOM_RIGHT})
    {
        // Its ink starts and ends right at the measured line's edges.
        Rendered boxed = render("AV", definition, align);
        EXPECT_EQ(boxed.width, 204);
        EXPECT_EQ(boxed.height, 104);
        // The outline is whole: it never touches the bitmap's edge.
        InkBox ink = inkBox(boxed);
        ASSERT_FALSE(ink.empty());
        EXPECT_GT(ink.left, 0);
        EXPECT_GT(ink.top, 0);
        EXPECT_LT(ink.right, boxed.width - 1);
        EXPECT_LT(ink.bottom, boxed.height - 1);
    }
}

TEST(DeviceText, FillColourIsPremultipliedAndOutlineLiesUnderIt)
{
    // Twice the usual size, so that the stems are wide enough to hold fully covered pixels.
    FontDefinition definition = definitionOf(0, 0, 48);
    definition._fontFillColor = {255, 128, 0};
    Rendered filled = render("Hi", definition);
    int opaque = 0;
    for (int y = 0; y < filled.height; ++y)
    {
        for (int x = 0; x < filled.width; ++x)
        {
            auto [r, g, b, a] = filled.pixel(x, y);
            // In premultiplied colour no channel can exceed alpha. At alpha 128 the fill (255,
            // 128, 0) is stored as about (128, 64, 0), so the plain colour can be compared only
            // where alpha is 255.
            ASSERT_LE(r, a);
            ASSERT_LE(g, a);
            ASSERT_LE(b, a);
            if (a == 255)
            {
                ++opaque;
                EXPECT_EQ((std::array<std::uint8_t, 3>{r, g, b}), (std::array<std::uint8_t, 3>{255, 128, 0}));
            }
        }
    }
    // Keeps the test from passing on a blank bitmap, where the loop would have compared no colour.
    EXPECT_GT(opaque, 50);

    definition._stroke = {true, {0, 0, 255}, 4.0f};
    Rendered stroked = render("Hi", definition);
    int fillPixels = 0;
    int strokePixels = 0;
    for (int y = 0; y < stroked.height; ++y)
    {
        for (int x = 0; x < stroked.width; ++x)
        {
            std::array<std::uint8_t, 4> pixel = stroked.pixel(x, y);
            // Each comparison adds 0 or 1. Only pure colours count, so the blended pixels where
            // fill and outline meet fall into neither sum.
            fillPixels += pixel == std::array<std::uint8_t, 4>{255, 128, 0, 255};
            strokePixels += pixel == std::array<std::uint8_t, 4>{0, 0, 255, 255};
        }
    }
    EXPECT_GT(fillPixels, 50);
    EXPECT_GT(strokePixels, 50);
}

TEST(DeviceText, RefusedRequestsGiveNoDataAndLeaveTheOutputsAlone)
{
    FontDefinition tooLarge = definitionOf(1e9f, 10);
    FontDefinition noSize = definitionOf(0, 0, 0);
    // Empty text is refused even with a fixed box, so no blank 200 × 100 bitmap comes back for it.
    const std::pair<const char*, FontDefinition> cases[] = {
        {"", definitionOf(0, 0)}, {"", definitionOf(200, 100)},   {nullptr, definitionOf(0, 0)},
        {"Hi", noSize},           {"Hi", definitionOf(0, 0, -5)}, {"Hi", tooLarge},
    };
    for (const auto& [text, definition] : cases)
    {
        // Starting values that no case asks for, so any write to the outputs shows.
        int width = 7;
        int height = 9;
        bool premultiplied = false;
        Data data =
            Device::getTextureDataForText(text, definition, Align::CENTER, width, height, premultiplied);
        EXPECT_TRUE(data.isNull()) << (text ? text : "null");
        EXPECT_EQ(width, 7);
        EXPECT_EQ(height, 9);
        EXPECT_FALSE(premultiplied);
    }
}

TEST(DeviceText, TextWrapsWithinTheWidthAndKeepsTheLinesThatFitTheHeight)
{
    const char* text = "Some words that wrap onto several lines";
    TextLayout wrapped = measure(text, 120.0f);
    // With fewer lines, the box of one and a half lines further down might not cut anything off.
    ASSERT_GT(wrapped.lines.size(), 2u);
    Rendered rendered = render(text, definitionOf(120, 0));
    // The bitmap is as wide as the box, not as the longest wrapped line, while its free height
    // follows the measured text.
    EXPECT_EQ(rendered.width, 120);
    EXPECT_EQ(rendered.height, static_cast<int>(std::ceil(wrapped.height)));

    // Room for one and a half lines: one line shows, at the top of the box.
    const int boxHeight = static_cast<int>(wrapped.lineHeight * 1.5f);
    Rendered cut = render(text, definitionOf(120, static_cast<float>(boxHeight)), Align::TOP_LEFT);
    EXPECT_EQ(cut.height, boxHeight);
    InkBox ink = inkBox(cut);
    // The second line has only half its height left and must be dropped whole. Any ink below the
    // first line would mean that part of it was drawn.
    EXPECT_LT(ink.bottom, static_cast<int>(std::ceil(wrapped.lineHeight)));
}

TEST(DeviceText, UnknownFontNameFallsBackToTheSystemFont)
{
    FontDefinition definition = definitionOf(0, 0);
    Rendered system = render("Hi", definition);
    definition._fontName = "No Such Font Family";
    Rendered fallback = render("Hi", definition);
    EXPECT_EQ(fallback.width, system.width);
    EXPECT_EQ(fallback.height, system.height);
}

class DeviceResourceFont : public tesmo::testing::FileUtilsTestBase
{
};

TEST_F(DeviceResourceFont, FontFileAmongTheResourcesIsLoaded)
{
    const std::string mono = FontLocator::findFamily("DejaVu Sans Mono");
    // Whether this font exists depends on the machine, so its absence skips the test instead of
    // failing it.
    if (mono.empty())
        GTEST_SKIP() << "DejaVu Sans Mono is not installed";
    // A name fontconfig cannot know: only the resource file can give a monospaced face.
    std::filesystem::create_directories(_root / "fonts");
    std::filesystem::copy_file(mono, _root / "fonts/Typewriter.ttf");
    FontDefinition definition = definitionOf(0, 0);
    definition._fontName = "fonts/Typewriter.ttf";
    Rendered narrow = render("iiii", definition);
    Rendered wide = render("mmmm", definition);
    ASSERT_FALSE(narrow.data.isNull());
    // In a monospaced face four narrow letters are as wide as four broad ones, within 2 pixels for
    // rounding.
    EXPECT_NEAR(narrow.width, wide.width, 2);

    definition._fontName = FontLocator::kDefaultFamily;
    // The counter-check: in the default font the same two texts differ by more than 10 pixels, so
    // a silent fallback to it could not have passed the comparison above.
    EXPECT_GT(render("mmmm", definition).width - render("iiii", definition).width, 10);
}

} // namespace
