#include "core/math/Rect.h"
#include "sprites-text-menus/FontAtlas.h"
#include "sprites-text-menus/FontFreeType.h"
#include "sprites-text-menus/Label.h"
#include "sprites-text-menus/LabelFixtures.h"
#include "support/TinyTrueType.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

// At 32 pixels a unit of the tiny font is 1/32 pixel: the ascender is 28 pixels, the line 32.
constexpr float kTinySize = 32;
constexpr char32_t kMoon = 0x1F31D;
constexpr char32_t kGrin = 0x1F600;
const char* const kMoonUtf8 = "\xF0\x9F\x8C\x9D";
const char* const kGrinUtf8 = "\xF0\x9F\x98\x80";

// "A" is 8 x 16 pixels on the baseline, advancing 12; the moon 16 x 24, 2 pixels right of the pen,
// advancing 20; the grin 24 x 16 reaching 4 pixels below the baseline, advancing 26; a space
// advances 10. "A" before the moon kerns by -2 pixels, the moon before "A" by +3.
TinyFontRequest tinyFont()
{
    TinyFontRequest request;
    request.glyphs = {{U'A', 0, 0, 256, 512, 384},
                   {U' ', 0, 0, 0, 0, 320},
                   {kMoon, 64, 0, 576, 768, 640},
                   {kGrin, 0, -128, 768, 384, 832}};
    request.kernings = {{U'A', kMoon, -64}, {kMoon, U'A', 96}};
    return request;
}

// A box of ink in pixels, x from the label's left edge and y down from its top edge.
struct Ink
{
    int left;
    int top;
    int right;
    int bottom;
    bool holds(int x, int y, int grow) const
    {
        return x >= left - grow && x < right + grow && y >= top - grow && y < bottom + grow;
    }
};

class AstralLetterTest : public LabelTest
{
protected:
    void SetUp() override
    {
        LabelTest::SetUp();
        tinyPath = writeFile("tiny.ttf", tinyTrueType(tinyFont()));
    }

    // Draws the label at (kLeft, kBottom) and checks that every pixel inside a box (shrunk by the
    // tolerance) is lit and every pixel outside all of them (grown by it) is dark.
    void expectInk(Label* label, const std::vector<Ink>& boxes, int tolerance)
    {
        label->setAnchorPoint(Vec2::ZERO);
        label->setPosition(Vec2(kLeft, kBottom));
        const Size size = label->getContentSize();
        const int labelTop = static_cast<int>(kBottom + size.height);
        const int readLeft = static_cast<int>(kLeft) - kMargin;
        const int readBottom = static_cast<int>(kBottom) - kMargin;
        const int width = static_cast<int>(size.width) + 2 * kMargin;
        const int height = static_cast<int>(size.height) + 2 * kMargin;
        const std::vector<std::uint8_t> rgba = drawAndRead(label, readLeft, readBottom, width, height);
        int wrong = 0;
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
            {
                const int x = readLeft + column - static_cast<int>(kLeft);
                const int y = labelTop - (readBottom + row) - 1;
                bool inside = false;
                bool near = false;
                for (const Ink& box : boxes)
                {
                    inside = inside || box.holds(x, y, -tolerance);
                    near = near || box.holds(x, y, tolerance);
                }
                const size_t at =
                    (static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(column)) * 4;
                const bool isLit = lit(rgba[at], rgba[at + 1], rgba[at + 2]);
                const bool dark = rgba[at] + rgba[at + 1] + rgba[at + 2] < 30;
                if ((inside && !isLit) || (!near && !dark))
                {
                    if (wrong < 5)
                    {
                        ADD_FAILURE() << "pixel (" << x << ", " << y << ") from the top left is "
                                      << (isLit ? "lit" : "dark");
                    }
                    ++wrong;
                }
            }
        EXPECT_EQ(wrong, 0);
    }

    static constexpr float kLeft = 100;
    static constexpr float kBottom = 100;
    static constexpr int kMargin = 8;
    std::string tinyPath;
};

TEST_F(AstralLetterTest, TheFontGivesGlyphsAndKerningPastTheBasicPlane)
{
    FontFreeType* font = FontFreeType::create("tiny.ttf", kTinySize, GlyphCollection::DYNAMIC, nullptr);
    ASSERT_NE(font, nullptr);
    // The atlas takes the font's creation reference.
    const std::unique_ptr<FontAtlas, void (*)(FontAtlas*)> atlas(font->createFontAtlas(),
                                                                 [](FontAtlas* made) { made->release(); });
    const struct
    {
        char32_t letter;
        Rect rect;
        int advance;
    } glyphs[] = {{U'A', Rect(0, -16, 8, 16), 12},
                  {kMoon, Rect(2, -24, 16, 24), 20},
                  {kGrin, Rect(0, -12, 24, 16), 26}};
    for (const auto& glyph : glyphs)
    {
        SCOPED_TRACE(static_cast<unsigned>(glyph.letter));
        long width = 0;
        long height = 0;
        Rect rect;
        int advance = 0;
        const unsigned char* pixels = font->getGlyphBitmap(glyph.letter, width, height, rect, advance);
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(width, static_cast<long>(glyph.rect.size.width));
        EXPECT_EQ(height, static_cast<long>(glyph.rect.size.height));
        EXPECT_TRUE(rect.equals(glyph.rect)) << rect.origin.x << ", " << rect.origin.y;
        EXPECT_EQ(advance, glyph.advance);
        int full = 0;
        for (long i = 0; i < width * height; ++i)
            full += pixels[i] == 255 ? 1 : 0;
        EXPECT_EQ(full, width * height) << "a rectangle on whole pixels covers each of them fully";
    }

    // One entry per code unit: a pair's kerning on the first unit of its second letter.
    int count = 0;
    const auto kerning = font->getHorizontalKerningForTextUTF16(u"A\U0001F31DA", count);
    ASSERT_EQ(count, 4);
    EXPECT_EQ(kerning[0], 0);
    EXPECT_EQ(kerning[1], -2);
    EXPECT_EQ(kerning[2], 0);
    EXPECT_EQ(kerning[3], 3);

    ASSERT_TRUE(atlas->prepareLetterDefinitions(u"\U0001F31D"));
    FontLetterDefinition definition;
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(kMoon, definition));
    EXPECT_TRUE(definition.validDefinition);
    EXPECT_EQ(definition.width, 16);
    EXPECT_EQ(definition.height, 24);
    EXPECT_EQ(definition.xAdvance, 20);
    EXPECT_FALSE(atlas->getLetterDefinitionForChar(0xD83C, definition)) << "no half of the pair is a letter";
    EXPECT_FALSE(atlas->getLetterDefinitionForChar(0xDF1D, definition)) << "no half of the pair is a letter";
}

// Every kind of label that draws TrueType draws the letters past U+FFFF the font maps, where
// their boxes say: "A" at 0, the grin at the pen after it (12), the moon 2 right of the pen
// after the grin (38).
TEST_F(AstralLetterTest, TrueTypeAndSystemFontLabelsDrawThem)
{
    const std::string text = std::string("A") + kGrinUtf8 + kMoonUtf8;
    const std::vector<Ink> boxes = {{0, 12, 8, 28}, {12, 16, 36, 32}, {40, 4, 56, 28}};
    const struct
    {
        const char* kind;
        std::function<Label*()> make;
        int tolerance;
    } kinds[] = {
        {"TrueType", [&] { return Label::createWithTTF(text, "tiny.ttf", kTinySize); }, 0},
        // The system font lays text out with its own rounding: a pixel either way.
        {"system font", [&] { return Label::createWithSystemFont(text, tinyPath, kTinySize); }, 1},
    };
    for (const auto& kind : kinds)
    {
        SCOPED_TRACE(kind.kind);
        ::testing::internal::CaptureStdout();
        Label* label = kind.make();
        const Size size = label != nullptr ? label->getContentSize() : Size::ZERO;
        const std::string logged = ::testing::internal::GetCapturedStdout();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(logged.find("can't find letter"), std::string::npos) << logged;
        EXPECT_NEAR(size.width, 58, kind.tolerance);
        EXPECT_NEAR(size.height, 32, kind.tolerance);
        expectInk(label, boxes, kind.tolerance);
    }

    Label* label = Label::createWithTTF(text, "tiny.ttf", kTinySize);
    label->getContentSize();
    ASSERT_EQ(label->getStringLength(), 5) << "lengths stay in UTF-16 code units";
    const std::vector<Label::LetterInfo>& records = label->getLetterInfos();
    const float lefts[] = {0, 12, -1, 40, -1};
    for (size_t index = 0; index < std::size(lefts); ++index)
    {
        EXPECT_EQ(records[index].def.validDefinition, lefts[index] >= 0) << index;
        if (lefts[index] >= 0)
        {
            EXPECT_FLOAT_EQ(records[index].position.x, lefts[index]) << index;
        }
    }
    ASSERT_NE(label->getLetter(3), nullptr) << "the moon's sprite";
    EXPECT_EQ(label->getLetter(4), nullptr) << "the second half of its pair draws nothing";
}

struct AstralLayoutCase
{
    const char* name;
    std::string text;
    std::function<void(Label*)> settings;
    // Left edges of letters by code unit index.
    std::vector<std::pair<int, float>> lefts;
    Size content;
    std::u16string laidOut;
};

TEST_F(AstralLetterTest, LinesKerningAndAlignmentTakeThemAsOneLetter)
{
    const auto none = [](Label*) {};
    const std::string moonA = std::string(kMoonUtf8) + "A";
    const AstralLayoutCase cases[] = {
        // A at 0; the moon kerned -2 after the 12 of "A", 2 right of the pen: 12, pen 30; "A" kerned +3: 33.
        {"kerned on both sides",
         "A" + moonA,
         none,
         {{0, 0}, {1, 12}, {3, 33}},
         Size(45, 32),
         u"A\U0001F31DA"},
        // "A🌝 " fits 40, the next word does not: it starts the next line, where the moon is at 2
        // and "A" at 2 + 18 + 3 = 23.
        {"a word of them moves to the next line",
         "A" + std::string(kMoonUtf8) + " " + moonA,
         [](Label* l) { l->setMaxLineWidth(40); },
         {{0, 0}, {1, 12}, {4, 2}, {6, 23}},
         Size(35, 64),
         u"A\U0001F31D\n\U0001F31DA"},
        // The line's last letter is the moon, its right edge at 12 + 16: shifted by 100 - 28.
        {"a line ending in one aligns right",
         "A" + std::string(kMoonUtf8),
         [](Label* l)
         {
             l->setDimensions(100, 0);
             l->setHorizontalAlignment(TextHAlignment::RIGHT);
         },
         {{0, 72}, {1, 84}},
         Size(100, 32),
         u"A\U0001F31D"},
    };
    for (const AstralLayoutCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Label* label = Label::createWithTTF("", "tiny.ttf", kTinySize);
        ASSERT_NE(label, nullptr);
        c.settings(label);
        label->setString(c.text);
        const Size content = label->getContentSize();
        EXPECT_FLOAT_EQ(content.width, c.content.width);
        EXPECT_FLOAT_EQ(content.height, c.content.height);
        EXPECT_EQ(label->getStringLength(), static_cast<int>(c.laidOut.size()));
        for (const auto& [index, left] : c.lefts)
        {
            ASSERT_LT(static_cast<size_t>(index), label->getLetterInfos().size());
            const Label::LetterInfo& record = label->getLetterInfos()[static_cast<size_t>(index)];
            EXPECT_TRUE(record.def.validDefinition) << index;
            EXPECT_FLOAT_EQ(record.position.x, left) << index;
        }
    }
}

// Bitmap fonts name letters by 16-bit ids: one past U+FFFF is a letter the font lacks, named
// once by its code, and takes no room.
TEST_F(AstralLetterTest, BitmapFontsLackThem)
{
    ::testing::internal::CaptureStdout();
    Label* label = Label::createWithBMFont(fntFile, std::string("c") + kMoonUtf8 + "d");
    ASSERT_NE(label, nullptr);
    EXPECT_FLOAT_EQ(label->getContentSize().width, 20);
    const std::string logged = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(logged.find(std::string("can't find letter definition for 1 letter of \"c") + kMoonUtf8 +
                          "d\" in font \"" + fntFile + "\": U+1F31D\n"),
              std::string::npos)
        << logged;
    EXPECT_FLOAT_EQ(label->getLetterInfos()[3].position.x, 10);
}

} // namespace
} // namespace tesmo::test
