/*
 * Compares the bytes read back from an atlas page with the bitmap the font itself returns for the
 * same letter. A test calls makeAtlas, prepares letters on the atlas, and then expectGlyphOnPage
 * looks up the letter's definition, rebuilds the expected bytes through expectedGlyph and reads
 * the page at the definition's corner. The letter has to be prepared first, because its definition
 * says where to read. The font and atlas fields are shared by the helpers, and TearDown releases
 * the atlas.
 */
#include "core/math/Rect.h"
#include "sprites-text-menus/DistanceMap.h"
#include "sprites-text-menus/FontAtlas.h"
#include "sprites-text-menus/FontFreeType.h"
#include "support/FontTestFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

// What FreeType (or the distance map) gives for a glyph, as the page should hold it.
struct ExpectedGlyph
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> glyph;   // coverage or distance
    std::vector<std::uint8_t> outline; // outline coverage, for outlined fonts
};

class FontAtlasPixelsTest : public FontTestFolder
{
protected:
    void TearDown() override
    {
        // The atlas is still null if makeAtlas stopped at its assertion.
        if (atlas != nullptr)
            atlas->release();
        FontTestFolder::TearDown();
    }

    void makeAtlas(float size, int outline = 0, bool distanceField = false)
    {
        // A failed assertion in this helper returns from the helper alone, not from the test, so
        // the tests check atlas again after calling it.
        font = FontFreeType::create(kFontFile, size, GlyphCollection::DYNAMIC, nullptr, distanceField, outline);
        ASSERT_NE(font, nullptr);
        atlas = font->createFontAtlas();
    }

    ExpectedGlyph expectedGlyph(char16_t letter) const
    {
        long width = 0;
        long height = 0;
        Rect rect;
        int advance = 0;
        const unsigned char* pixels = font->getGlyphBitmap(letter, width, height, rect, advance);
        ExpectedGlyph expected;
        // The sizes stay zero here, which the width assertion in expectGlyphOnPage turns into a
        // failure instead of comparing nothing with nothing.
        if (pixels == nullptr)
            return expected;
        // Counts pixels of the bitmap as the font gave it, before the distance field branch
        // enlarges width and height.
        const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
        if (font->isDistanceFieldEnabled())
        {
            // The map is 6 pixels larger than the bitmap in both directions: a 20 by 30 bitmap
            // gives 26 by 36, or 936 bytes. The caller owns the map and frees it with std::free.
            unsigned char* map = makeDistanceMap(pixels, width, height);
            width += 6;
            height += 6;
            expected.glyph.assign(map, map + static_cast<size_t>(width * height));
            std::free(map);
        }
        else if (font->getOutlineSize() > 0)
        {
            // An outlined bitmap stores two bytes per pixel, outline first: pixel 3 has its
            // outline at byte 6 and its glyph at byte 7.
            for (size_t i = 0; i < count; ++i)
            {
                expected.outline.push_back(pixels[2 * i]);
                expected.glyph.push_back(pixels[2 * i + 1]);
            }
        }
        else
        {
            expected.glyph.assign(pixels, pixels + count);
        }
        expected.width = static_cast<int>(width);
        expected.height = static_cast<int>(height);
        return expected;
    }

    FontLetterDefinition definitionOf(char16_t letter) const
    {
        FontLetterDefinition definition;
        // A failed lookup is recorded but does not stop the test, so the caller then gets the
        // definition as the lookup left it.
        EXPECT_TRUE(atlas->getLetterDefinitionForChar(letter, definition));
        return definition;
    }

    // The page holds the glyph's pixels at its definition's corner.
    void expectGlyphOnPage(char16_t letter) const
    {
        const FontLetterDefinition definition = definitionOf(letter);
        ASSERT_TRUE(definition.validDefinition);
        const ExpectedGlyph expected = expectedGlyph(letter);
        ASSERT_GT(expected.width, 0);
        Texture2D* page = atlas->getTexture(definition.textureID);
        const int x = static_cast<int>(definition.U);
        const int y = static_cast<int>(definition.V);
        // The last argument picks the channel: the glyph is read from channel 0 and the outline
        // from channel 1, the reverse of their order in the font's bitmap.
        EXPECT_EQ(readPage(page, x, y, expected.width, expected.height, 0), expected.glyph)
            << "glyph of U+" << std::hex << static_cast<int>(letter);
        if (!expected.outline.empty())
        {
            EXPECT_EQ(readPage(page, x, y, expected.width, expected.height, 1), expected.outline)
                << "outline of U+" << std::hex << static_cast<int>(letter);
        }
    }

    FontFreeType* font = nullptr;
    FontAtlas* atlas = nullptr;
};

TEST_F(FontAtlasPixelsTest, ThePageShowsFreeTypesCoverageInsideTheBoxAndNothingAround)
{
    makeAtlas(24);
    ASSERT_NE(atlas, nullptr);
    atlas->prepareLetterDefinitions(u"A");
    expectGlyphOnPage(u'A');
    const FontLetterDefinition a = definitionOf(u'A');
    const int right = static_cast<int>(a.U + a.width);
    const int bottom = static_cast<int>(a.V + a.height);
    // The two areas form an L around the box, which starts at the page corner. For a box of 17 by
    // 18, the first covers columns 17 to 36 and rows 0 to 27, the second columns 0 to 16 and rows
    // 18 to 27.
    const std::vector<std::uint8_t> beside = readPage(atlas->getTexture(0), right, 0, 20, bottom + 10, 0);
    const std::vector<std::uint8_t> below = readPage(atlas->getTexture(0), 0, bottom, right, 10, 0);
    EXPECT_EQ(beside, std::vector<std::uint8_t>(beside.size(), 0));
    EXPECT_EQ(below, std::vector<std::uint8_t>(below.size(), 0));
}

TEST_F(FontAtlasPixelsTest, AnOutlinedPageHoldsOutlineAndGlyphInTwoChannels)
{
    makeAtlas(24, 2);
    ASSERT_NE(atlas, nullptr);
    atlas->prepareLetterDefinitions(u"Ag");
    expectGlyphOnPage(u'A');
    expectGlyphOnPage(u'g');
}

TEST_F(FontAtlasPixelsTest, AfterAPurgeANewGlyphIsDrawnAtTheTopLeft)
{
    makeAtlas(100);
    ASSERT_NE(atlas, nullptr);
    std::u16string letters;
    for (char16_t letter = u'A'; letter <= u'z'; ++letter)
        letters += letter;
    atlas->prepareLetterDefinitions(letters);
    // More than one page is needed, since a purge leaves a one-page atlas as it was.
    ASSERT_GT(atlas->getTextures().size(), 1u);
    atlas->purgeTexturesAtlas();
    atlas->prepareLetterDefinitions(u"Q");
    const FontLetterDefinition q = definitionOf(u'Q');
    EXPECT_EQ(q.U, 0);
    EXPECT_EQ(q.V, 0);
    // Comparing the pixels also shows up anything left of the letter that held this corner before
    // the purge.
    expectGlyphOnPage(u'Q');
}

// U+0489 is taller than the line: at 24 pixels 32 rows against a line of 28, and 72 against 58
// as a distance field. Rows below it must leave it whole, and the upload must reach its bottom.
TEST_F(FontAtlasPixelsTest, AGlyphTallerThanItsLineReadsBackWholeWithARowBelowIt)
{
    struct Case
    {
        const char* name;
        float size;
        int outline;
        bool distanceField;
    };
    const Case cases[] = {{"plain", 24, 0, false}, {"outlined", 24, 2, false}, {"distance field", 50, 0, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (atlas != nullptr)
            atlas->release();
        makeAtlas(c.size, c.outline, c.distanceField);
        ASSERT_NE(atlas, nullptr);
        atlas->prepareLetterDefinitions(u"\u0489");
        const FontLetterDefinition tall = definitionOf(u'\u0489');
        EXPECT_GT(tall.height, atlas->getCommonLineHeight());
        // Enough letters to fill the row and start the next one.
        std::u16string filler;
        for (char16_t letter = u'A'; letter <= u'Z'; ++letter)
            filler += letter;
        atlas->prepareLetterDefinitions(filler + filler + u"abcdefghijklmnopqrstuvwxyz");
        bool rowBelow = false;
        // A letter with a larger V than the tall glyph shows that a later row was really begun;
        // otherwise the final comparison would prove nothing about overwriting.
        for (char16_t letter = u'a'; letter <= u'z'; ++letter)
            rowBelow = rowBelow || definitionOf(letter).V > tall.V;
        EXPECT_TRUE(rowBelow);
        // Read only after the filler is drawn, so damage from the next row would show.
        expectGlyphOnPage(u'\u0489');
    }
}

} // namespace
} // namespace tesmo::test
