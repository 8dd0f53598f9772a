/*
 * Checks fonts that FreeType loads from a font file and the atlases built from them: pixel
 * formats, scaling, sharing of the file's bytes, outlines, distance fields, kerning and size
 * limits. font() makes a bare font, atlas() passes one on to a new atlas, and definitionOf() has
 * an atlas prepare a letter before reading it back. A test releases the font or the atlas it
 * holds, not both, because the atlas takes its font with it. Where the content scale matters it is
 * set before the font is made.
 */
#include "core/Director.h"
#include "core/math/Rect.h"
#include "renderer/Texture2D.h"
#include "sprites-text-menus/FontAtlas.h"
#include "sprites-text-menus/FontFreeType.h"
#include "support/FontTestFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace tesmo::test
{
namespace
{

class FontFreeTypeTest : public FontTestFolder
{
protected:
    // A font as the atlas cache makes it; released by the test (or by its atlas).
    static FontFreeType* font(float size, int outline = 0, bool distanceField = false,
                              GlyphCollection glyphs = GlyphCollection::DYNAMIC, const char* custom = nullptr)
    {
        // create takes the distance field flag before the outline, the other way round from this
        // helper.
        return FontFreeType::create(kFontFile, size, glyphs, custom, distanceField, outline);
    }

    // The atlas of a new font; the font goes with it.
    static FontAtlas* atlas(float size, int outline = 0, bool distanceField = false,
                            GlyphCollection glyphs = GlyphCollection::DYNAMIC, const char* custom = nullptr)
    {
        FontFreeType* made = font(size, outline, distanceField, glyphs, custom);
        return made != nullptr ? made->createFontAtlas() : nullptr;
    }

    // Looking a letter up does not make it: a dynamic atlas knows a letter only once it has been
    // prepared. A failed lookup is reported, and the default definition is still returned.
    static FontLetterDefinition definitionOf(FontAtlas& atlas, char16_t letter)
    {
        atlas.prepareLetterDefinitions(std::u16string(1, letter));
        FontLetterDefinition definition;
        EXPECT_TRUE(atlas.getLetterDefinitionForChar(letter, definition));
        return definition;
    }
};

TEST_F(FontFreeTypeTest, PagesHoldOneByteAPixelAndTwoWithAnOutline)
{
    FontAtlas* plain = atlas(24);
    FontAtlas* outlined = atlas(24, 2);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(outlined, nullptr);
    // 262,144 is 512 * 512, one byte for each pixel of A8; the outlined page takes two bytes a
    // pixel in AI88, hence 524,288.
    EXPECT_EQ(plain->getCurrentPageDataSize(), 262144);
    EXPECT_EQ(plain->getTexture(0)->getPixelFormat(), Texture2D::PixelFormat::A8);
    EXPECT_EQ(outlined->getCurrentPageDataSize(), 524288);
    EXPECT_EQ(outlined->getTexture(0)->getPixelFormat(), Texture2D::PixelFormat::AI88);
    plain->release();
    outlined->release();
}

TEST_F(FontFreeTypeTest, AtContentScaleTwoATwelvePointFontHasTwentyFourPixelEms)
{
    director->setContentScaleFactor(2.0f);
    FontFreeType* twelve = font(12);
    ASSERT_NE(twelve, nullptr);
    EXPECT_EQ(twelve->getFTFace()->size->metrics.x_ppem, 24);
    // FreeType gives size metrics in 64ths of a pixel, so the shift by 6 turns the height into
    // whole pixels.
    EXPECT_EQ(twelve->getFontMaxHeight(), twelve->getFTFace()->size->metrics.height >> 6);
    EXPECT_EQ(twelve->getFontMaxHeight(), 28);
    twelve->release();
}

TEST_F(FontFreeTypeTest, FontsOfOneFileShareOneCopyOfItsBytes)
{
    FontFreeType* first = font(12);
    FontFreeType* second = font(30);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(FontFreeType::getCachedFontDataUsers(kFontFile), 2);
    // Equal base pointers show that both faces read the same memory, which therefore has to stay
    // until the second font is released.
    EXPECT_EQ(first->getFTFace()->stream->base, second->getFTFace()->stream->base);
    first->release();
    EXPECT_EQ(FontFreeType::getCachedFontDataUsers(kFontFile), 1);
    second->release();
    EXPECT_EQ(FontFreeType::getCachedFontDataUsers(kFontFile), 0);
}

TEST_F(FontFreeTypeTest, UnreadableFilesGiveNoFontAndKeepNoBytes)
{
    // This file can be read but not opened as a font, so its bytes must be dropped again after the
    // failure; the missing one never had any.
    const std::string notAFont = writeFile("not-a-font.ttf", "these bytes are no font at all");
    for (const std::string& name : {std::string("missing.ttf"), notAFont})
    {
        EXPECT_EQ(FontFreeType::create(name, 12, GlyphCollection::DYNAMIC, nullptr), nullptr) << name;
        EXPECT_EQ(FontFreeType::getCachedFontDataUsers(name), 0) << name;
    }
}

TEST_F(FontFreeTypeTest, AnOutlineWidensGlyphsAndAdvancesOnBothSides)
{
    constexpr int kOutline = 3;
    FontAtlas* plain = atlas(24);
    FontAtlas* outlined = atlas(24, kOutline);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(outlined, nullptr);
    const FontLetterDefinition a = definitionOf(*plain, u'A');
    const FontLetterDefinition outlinedA = definitionOf(*outlined, u'A');
    // The outline adds 3 pixels on each side, 6 in all. The box may be off by one pixel, but the
    // advance must match exactly.
    EXPECT_NEAR(outlinedA.width - a.width, 2 * kOutline, 1);
    EXPECT_NEAR(outlinedA.height - a.height, 2 * kOutline, 1);
    EXPECT_EQ(outlinedA.xAdvance - a.xAdvance, 2 * kOutline);

    // A space has nothing to stroke: it stays valid and boxless, two outlines wider.
    const FontLetterDefinition space = definitionOf(*plain, u' ');
    const FontLetterDefinition outlinedSpace = definitionOf(*outlined, u' ');
    EXPECT_TRUE(outlinedSpace.validDefinition);
    EXPECT_EQ(outlinedSpace.width, 0);
    EXPECT_EQ(outlinedSpace.xAdvance - space.xAdvance, 2 * kOutline);
    plain->release();
    outlined->release();
}

TEST_F(FontFreeTypeTest, DistanceFieldBoxesAreSixPixelsLargerInPoints)
{
    for (const float scale : {1.0f, 2.0f})
    {
        director->setContentScaleFactor(scale);
        // 50 / scale points come to 50 pixels in both rounds, so the scale changes just the units
        // of the result: a glyph box 20 pixels wide would give 26 at scale 1 and 13 at scale 2.
        // The bare bitmap is measured first, before the atlas takes the font over.
        FontFreeType* made = font(50 / scale, 0, true);
        ASSERT_NE(made, nullptr);
        long width = 0;
        long height = 0;
        Rect rect;
        int advance = 0;
        ASSERT_NE(made->getGlyphBitmap(u'g', width, height, rect, advance), nullptr);
        FontAtlas* fieldAtlas = made->createFontAtlas();
        const FontLetterDefinition g = definitionOf(*fieldAtlas, u'g');
        EXPECT_FLOAT_EQ(g.width, (rect.size.width + 6) / scale) << "scale " << scale;
        EXPECT_FLOAT_EQ(g.height, (rect.size.height + 6) / scale) << "scale " << scale;
        fieldAtlas->release();
    }
}

TEST_F(FontFreeTypeTest, KerningOfAPairLandsOnItsSecondLetter)
{
    FontFreeType* made = font(40);
    ASSERT_NE(made, nullptr);
    FT_Face face = made->getFTFace();
    FT_Vector expected{};
    FT_Get_Kerning(face, FT_Get_Char_Index(face, 'T'), FT_Get_Char_Index(face, 'o'), FT_KERNING_DEFAULT, &expected);
    int count = 0;
    const auto kerning = made->getHorizontalKerningForTextUTF16(u"To", count);
    ASSERT_NE(kerning, nullptr);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(kerning[0], 0);
    // The expected kerning is in 64ths of a pixel as well; a face without kerning data must give
    // 0.
    EXPECT_EQ(kerning[1], FT_HAS_KERNING(face) ? static_cast<int>(expected.x >> 6) : 0);
    EXPECT_EQ(made->getHorizontalKerningForTextUTF16(u"", count), nullptr);
    made->release();
}

TEST_F(FontFreeTypeTest, CollectionsPrepareTheirGlyphsInAdvance)
{
    FontLetterDefinition definition;
    FontAtlas* customWithoutText = atlas(20, 0, false, GlyphCollection::CUSTOM);
    ASSERT_NE(customWithoutText, nullptr);
    // The letters are looked up without being prepared, so a hit means that creating the atlas
    // made them. CUSTOM makes just the given text, DYNAMIC ignores it, and NEHE stops short of
    // U+00E9, which ASCII includes.
    EXPECT_FALSE(customWithoutText->getLetterDefinitionForChar(u'A', definition));
    FontAtlas* custom = atlas(20, 0, false, GlyphCollection::CUSTOM, "xyz");
    EXPECT_TRUE(custom->getLetterDefinitionForChar(u'y', definition));
    EXPECT_FALSE(custom->getLetterDefinitionForChar(u'A', definition));
    FontAtlas* dynamic = atlas(20, 0, false, GlyphCollection::DYNAMIC, "xyz");
    EXPECT_FALSE(dynamic->getLetterDefinitionForChar(u'y', definition));
    FontAtlas* nehe = atlas(20, 0, false, GlyphCollection::NEHE);
    EXPECT_TRUE(nehe->getLetterDefinitionForChar(u'~', definition));
    EXPECT_FALSE(nehe->getLetterDefinitionForChar(u'\u00E9', definition));
    FontAtlas* ascii = atlas(20, 0, false, GlyphCollection::ASCII);
    EXPECT_TRUE(ascii->getLetterDefinitionForChar(u'\u00E9', definition));
    for (FontAtlas* made : {customWithoutText, custom, dynamic, nehe, ascii})
        made->release();
}

TEST_F(FontFreeTypeTest, RowsThatWouldNotFitAPageGiveNoFont)
{
    struct Case
    {
        float size;
        int outline;
        bool made;
    };
    // At size 400 the limit lies between an outline of 20, which adds 40 pixels over both sides,
    // and one of 30, which adds 60. Zero, negative and huge sizes must also end in null.
    const Case cases[] = {{400, 0, true}, {400, 20, true}, {400, 30, false}, {500, 0, false},
                          {12, 1000000, false}, {0, 0, false}, {-5, 0, false}, {1e30f, 0, false}};
    for (const Case& c : cases)
    {
        FontFreeType* made = font(c.size, c.outline);
        EXPECT_EQ(made != nullptr, c.made) << "size " << c.size << " outline " << c.outline;
        if (made != nullptr)
            made->release();
    }
}

TEST_F(FontFreeTypeTest, AGlyphTallerThanAPageIsNotValid)
{
    FontAtlas* large = atlas(400);
    ASSERT_NE(large, nullptr);
    // The font itself fits at this size, but U+0489 is taller than a page. It still gets an entry,
    // marked not valid, so the lookup succeeds and callers must test validDefinition; the A after
    // it is prepared as usual.
    large->prepareLetterDefinitions(u"\u0489A");
    FontLetterDefinition definition;
    ASSERT_TRUE(large->getLetterDefinitionForChar(u'\u0489', definition));
    EXPECT_FALSE(definition.validDefinition);
    ASSERT_TRUE(large->getLetterDefinitionForChar(u'A', definition));
    EXPECT_TRUE(definition.validDefinition);
    EXPECT_GT(definition.width, 0);
    large->release();
}

} // namespace
} // namespace tesmo::test
