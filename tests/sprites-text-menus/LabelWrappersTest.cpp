/*
 * Checks labels from C++: what the creators return for fonts that can't be loaded, and whether
 * LabelBMFont and LabelTTF stay in step with the Label inside them. A test changes the wrapper,
 * then compares its answers with those of getLabel(), or draws it and counts pixels that match a
 * colour test. Drawn checks mostly read a square of kWrapperArea pixels a side, the size that
 * litColumns also assumes.
 */
#include "sprites-text-menus/Label.h"
#include "sprites-text-menus/LabelBMFont.h"
#include "sprites-text-menus/LabelFixtures.h"
#include "sprites-text-menus/LabelTTF.h"
#include "sprites-text-menus/Sprite.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

// Side of the square read area. litColumns doesn't check its input, so it needs a full read of 200
// * 200 * 4 = 160000 bytes; a smaller read would be indexed past its end.
constexpr int kWrapperArea = 200;

class LabelWrappersTest : public LabelTest
{
protected:
    // Columns of the read area that hold a lit pixel.
    static std::vector<bool> litColumns(const std::vector<std::uint8_t>& rgba)
    {
        std::vector<bool> columns(kWrapperArea, false);
        for (int y = 0; y < kWrapperArea; ++y)
            for (int x = 0; x < kWrapperArea; ++x)
            {
                // Four bytes per pixel, row by row: x = 3, y = 2 starts at (2 * 200 + 3) * 4 =
                // 1612.
                const size_t i = (static_cast<size_t>(y) * kWrapperArea + static_cast<size_t>(x)) * 4;
                if (lit(rgba[i], rgba[i + 1], rgba[i + 2]))
                    columns[static_cast<size_t>(x)] = true;
            }
        return columns;
    }
};

TEST_F(LabelWrappersTest, CreatorsFailOnlyWhereTheyShould)
{
    EXPECT_EQ(Label::createWithTTF("t", "missing.ttf", 24), nullptr);
    EXPECT_EQ(Label::createWithTTF(TTFConfig("missing.ttf", 24), "t"), nullptr);
    EXPECT_EQ(Label::createWithBMFont("missing.fnt", "t"), nullptr);
    EXPECT_EQ(Label::createWithCharMap("missing.plist"), nullptr);
    // Unlike a missing file, an unknown system font name still gives a label, which reports the
    // name it was asked for.
    Label* system = Label::createWithSystemFont("t", "No Such Font Anywhere", 20);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getSystemFontName(), "No Such Font Anywhere");
    EXPECT_NE(Label::create(), nullptr);

    Label* ttf = Label::createWithTTF("t", kFontFile, 24);
    ASSERT_NE(ttf, nullptr);
    EXPECT_EQ(ttf->getFontKind(), LabelFontKind::TTF);
    // The failed call drops the working TTF font as well, but the text survives.
    EXPECT_FALSE(ttf->setBMFontFilePath("missing.fnt"));
    EXPECT_EQ(ttf->getFontKind(), LabelFontKind::STRING_TEXTURE) << "a failed setter resets";
    EXPECT_EQ(ttf->getString(), "t");
}

TEST_F(LabelWrappersTest, LabelBMFontFollowsItsInnerLabel)
{
    EXPECT_EQ(LabelBMFont::create("t", "missing.fnt"), nullptr);
    LabelBMFont* label = LabelBMFont::create("cd", fntFile);
    ASSERT_NE(label, nullptr);
    // Each glyph advances 10 and a line is 12 high, so "cd" is 20 by 12. Below, "cde" over "c"
    // gives 3 * 10 = 30 by 2 * 12 = 24.
    EXPECT_EQ(label->getContentSize(), Size(20, 12));
    label->setString("cde\nc");
    EXPECT_EQ(label->getContentSize(), Size(30, 24));
    // A width of 15 holds one 10-wide letter but not two, so lines must break inside the word.
    label->setWidth(15);
    label->setLineBreakWithoutSpace(true);
    EXPECT_EQ(label->getContentSize(), label->getLabel()->getContentSize());
    EXPECT_EQ(label->getFntFile(), fntFile);
    EXPECT_EQ(label->getChildByTag(0), label->getLetter(0));
    // Rules out the comparison above passing because both sides are null.
    EXPECT_NE(label->getLetter(0), nullptr);
    EXPECT_EQ(label->getDescription(), "<LabelBMFont | Tag = -1, Label = 'cde\nc'>");
    label->setColor(Color3B::RED);
    EXPECT_EQ(label->getLabel()->getColor(), Color3B::RED);
}

TEST_F(LabelWrappersTest, LabelTTFRendersFlipsAndShowsADefinitionsShadow)
{
    LabelTTF* label = LabelTTF::create("Hi!", "No Such Font Anywhere", 40);
    ASSERT_NE(label, nullptr);
    // A zero anchor puts the left edge exactly at x = 100, so the flipped text lands in columns 0
    // to 99 of the same read area.
    label->setAnchorPoint(Vec2::ZERO);
    label->setPosition(Vec2(100, 20));
    const auto plain = drawAndRead(label, 0, 0, kWrapperArea, kWrapperArea);
    EXPECT_GT(countPixels(plain, lit), 50) << "the fallback font renders";
    EXPECT_EQ(label->getContentSize(), label->getLabel()->getContentSize());

    label->setFlippedX(true);
    const auto flipped = drawAndRead(label, 0, 0, kWrapperArea, kWrapperArea);
    const std::vector<bool> before = litColumns(plain);
    const std::vector<bool> after = litColumns(flipped);
    // Mirrored about the wrapper's left edge (x = 100).
    int mirrored = 0;
    int litBefore = 0;
    for (int x = 100; x < kWrapperArea; ++x)
    {
        if (!before[static_cast<size_t>(x)])
            continue;
        ++litBefore;
        // Column 100 pairs with 99, and 199 with 0. The neighbour at mirror + 1 also counts, to
        // allow for a pixel of rounding, and the check below forgives two more columns.
        const int mirror = 199 - x;
        mirrored += (mirror >= 0 && (after[static_cast<size_t>(mirror)] || after[static_cast<size_t>(mirror + 1)])) ? 1 : 0;
    }
    EXPECT_GT(litBefore, 10);
    EXPECT_GE(mirrored, litBefore - 2);
    label->setFlippedX(false);
    EXPECT_EQ(label->getLabel()->getScaleX(), 1.0f);

    FontDefinition definition;
    definition._fontName = "DejaVu Sans";
    definition._fontSize = 40;
    definition._fontFillColor = Color3B::WHITE;
    definition._shadow._shadowEnabled = true;
    definition._shadow._shadowOffset = Size(4, -4);
    definition._shadow._shadowOpacity = 1.0f;
    LabelTTF* shadowed = LabelTTF::createWithFontDefinition("I", definition);
    shadowed->setAnchorPoint(Vec2::ZERO);
    shadowed->setPosition(Vec2(20, 20));
    LabelTTF* unshadowed = LabelTTF::create("I", "DejaVu Sans", 40);
    unshadowed->setAnchorPoint(Vec2::ZERO);
    unshadowed->setPosition(Vec2(20, 20));
    // On mid-grey, white glyphs are brighter and a black shadow darker than the background. The
    // unshadowed label must give no dark pixels, so those found in the other come from its shadow.
    const float grey[] = {0.5f, 0.5f, 0.5f};
    const auto dark = [](std::uint8_t r, std::uint8_t g, std::uint8_t b) { return r + g + b < 100; };
    EXPECT_EQ(countPixels(drawAndRead(unshadowed, 0, 0, kWrapperArea, kWrapperArea, grey), dark), 0);
    EXPECT_GT(countPixels(drawAndRead(shadowed, 0, 0, kWrapperArea, kWrapperArea, grey), dark), 20) << "a black shadow";
}

TEST_F(LabelWrappersTest, LabelTTFFillColourShowsAndSettles)
{
    LabelTTF* label = LabelTTF::create("Hi", "DejaVu Sans", 40);
    label->setAnchorPoint(Vec2::ZERO);
    label->setFontFillColor(Color3B::RED);
    // Needs strong red with little green or blue, so white text would not count.
    const auto redPixels = [](std::uint8_t r, std::uint8_t g, std::uint8_t b) { return r > 150 && g < 60 && b < 60; };
    EXPECT_GT(countPixels(drawAndRead(label, 0, 0, kWrapperArea, kWrapperArea), redPixels), 30);
    Sprite* sprite = label->getLabel()->getTextSprite();
    // Only the sprite's identity matters here, so a tiny read area is enough to force another
    // draw.
    drawAndRead(label, 0, 0, 4, 4);
    EXPECT_EQ(label->getLabel()->getTextSprite(), sprite) << "no new rendering each frame";

    FontDefinition definition;
    definition._fontName = "DejaVu Sans";
    definition._fontSize = 30;
    definition._fontFillColor = Color3B::GREEN;
    label->setTextDefinition(definition);
    EXPECT_EQ(label->getLabel()->getTextColor(), Color4B::GREEN);
    EXPECT_EQ(label->getTextDefinition()._fontSize, 30);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // that leaves the rest of the text free.
    EXPECT_EQ(label->getDescription().rfind("<LabelTTF | FontName = ", 0), 0u);
}

} // namespace
} // namespace tesmo::test
