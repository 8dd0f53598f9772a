/*
 * Checks where an atlas places its glyphs and how it manages its pages: gaps, row and page breaks,
 * uploads, the page limit and purging. The tests mostly make an atlas with freeTypeAtlas, prepare
 * some letters and then look at the U, V, textureID and validDefinition of their definitions and
 * at the number of pages. The order in which letters are prepared matters, because it decides
 * where they land. Atlases are collected in a list that TearDown releases. The glyph set test at
 * the end needs no atlas and runs without the fixture.
 */
#include "core/Director.h"
#include "core/EventCustom.h"
#include "core/EventDispatcher.h"
#include "core/EventListenerCustom.h"
#include "core/StringUtils.h"
#include "renderer/GLCallTable.h"
#include "renderer/Texture2D.h"
#include "sprites-text-menus/Font.h"
#include "sprites-text-menus/FontAtlas.h"
#include "sprites-text-menus/FontCharMap.h"
#include "sprites-text-menus/FontFreeType.h"
#include "support/FontTestFolder.h"
#include "support/GLCallRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

class FontAtlasTest : public FontTestFolder
{
protected:
    void TearDown() override
    {
        for (FontAtlas* atlas : atlases)
            atlas->release();
        FontTestFolder::TearDown();
    }

    FontAtlas* freeTypeAtlas(float size, int outline = 0, bool distanceField = false)
    {
        FontFreeType* font =
            FontFreeType::create(kFontFile, size, GlyphCollection::DYNAMIC, nullptr, distanceField, outline);
        // A fatal assertion cannot be used in a function that returns a value, so the failure is
        // recorded and null returned; callers assert on the result.
        EXPECT_NE(font, nullptr);
        if (font == nullptr)
            return nullptr;
        atlases.push_back(font->createFontAtlas());
        return atlases.back();
    }

    static FontLetterDefinition definitionOf(const FontAtlas& atlas, char16_t letter)
    {
        FontLetterDefinition definition;
        // The lookup succeeds for a prepared unit even if it could not be drawn, so callers that
        // need a drawable letter must look at validDefinition too.
        EXPECT_TRUE(atlas.getLetterDefinitionForChar(letter, definition)) << static_cast<int>(letter);
        return definition;
    }

    // Letters from 'A' on that DejaVu Sans draws with a box.
    static std::u16string lettersFrom(char16_t first, size_t count)
    {
        std::u16string text;
        // Takes consecutive code units with no check that they have glyphs: '0' with a count of 10
        // gives "0" to "9", and 'A' with 58 runs to 'z', including the six signs between 'Z' and
        // 'a'.
        for (char16_t letter = first; text.size() < count; ++letter)
            text += letter;
        return text;
    }

    std::vector<FontAtlas*> atlases;
};

TEST_F(FontAtlasTest, GlyphsOfARowLieOnePixelApart)
{
    FontAtlas* atlas = freeTypeAtlas(24);
    ASSERT_NE(atlas, nullptr);
    ASSERT_TRUE(atlas->prepareLetterDefinitions(u"AB"));
    const FontLetterDefinition a = definitionOf(*atlas, u'A');
    const FontLetterDefinition b = definitionOf(*atlas, u'B');
    EXPECT_EQ(a.U, 0);
    EXPECT_EQ(a.V, 0);
    EXPECT_EQ(b.V, 0);
    // Allows a little slack for rounding of the box: with A 17 pixels wide, B may start anywhere
    // from 18 to 19.
    EXPECT_GE(b.U, a.U + a.width + 1);
    EXPECT_LE(b.U, a.U + a.width + 2);
    EXPECT_EQ(b.textureID, 0);
}

TEST_F(FontAtlasTest, RowsWrapAtTheRightEdgeAndPagesAtTheBottom)
{
    FontAtlas* atlas = freeTypeAtlas(60);
    ASSERT_NE(atlas, nullptr);
    // 122 letters, enough at this size to run past the first page. The last of them is expected on
    // page 1, so the order of the parts matters.
    const std::u16string text = lettersFrom(u'A', 26) + lettersFrom(u'a', 26) + lettersFrom(u'0', 10) +
                                lettersFrom(u'\u00C0', 60);
    ASSERT_TRUE(atlas->prepareLetterDefinitions(text));
    const float lineHeight = atlas->getCommonLineHeight();

    bool wrapped = false;
    float previousRight = 0;
    for (const char16_t letter : text)
    {
        const FontLetterDefinition definition = definitionOf(*atlas, letter);
        // Letters without a box take no place on the page, and counting them would spoil
        // previousRight.
        if (!definition.validDefinition || definition.width == 0)
            continue;
        EXPECT_LE(definition.U + definition.width, FontAtlas::CacheTextureWidth) << static_cast<int>(letter);
        EXPECT_LE(definition.V + definition.height, FontAtlas::CacheTextureHeight) << static_cast<int>(letter);
        // U of 0 with V above 0 marks the first letter of a later row; the very first letter, at
        // 0, 0, is left out. Only the first such break on page 0 is examined.
        if (definition.U == 0 && definition.V > 0 && definition.textureID == 0 && !wrapped)
        {
            wrapped = true;
            EXPECT_GE(definition.V, lineHeight);
            // The break was needed: placed straight after the previous letter, this one would have
            // crossed the right edge.
            EXPECT_GT(previousRight + definition.width, FontAtlas::CacheTextureWidth);
        }
        // Updated after the check, which needs the right edge of the letter before.
        previousRight = definition.U + definition.width;
    }
    EXPECT_TRUE(wrapped);
    EXPECT_EQ(atlas->getTextures().size(), 2u);
    EXPECT_EQ(definitionOf(*atlas, text.back()).textureID, 1);
}

TEST_F(FontAtlasTest, ARowThatWouldPassThePageBottomStartsThePageAfter)
{
    // Rows of 465 pixels: "W" does not fit beside "A", and its row cannot fit below.
    FontAtlas* atlas = freeTypeAtlas(400);
    ASSERT_NE(atlas, nullptr);
    atlas->prepareLetterDefinitions(u"AW");
    const FontLetterDefinition a = definitionOf(*atlas, u'A');
    const FontLetterDefinition w = definitionOf(*atlas, u'W');
    EXPECT_EQ(a.textureID, 0);
    // Two rows would take 930 pixels of height, so W goes to the corner of a new page while A
    // keeps its place on page 0.
    EXPECT_EQ(w.textureID, 1);
    EXPECT_EQ(w.U, 0);
    EXPECT_EQ(w.V, 0);
    EXPECT_EQ(atlas->getTextures().size(), 2u);
}

TEST_F(FontAtlasTest, APreparationUploadsOneBandAndAPreparedTextNothing)
{
    FontAtlas* atlas = freeTypeAtlas(24);
    ASSERT_NE(atlas, nullptr);
    // Set up after the atlas exists, so the calls made in creating it are not counted.
    GLCallRecorder calls;
    atlas->prepareLetterDefinitions(u"Hello, world");
    // The text has nine different characters, yet they reach the page in a single upload rather
    // than one each.
    EXPECT_EQ(calls.count(&GLCallTable::texSubImage2D), 1);
    // Clears the counts so that the total below belongs to the second call alone, which has the
    // same characters in another order.
    calls.resetCounts();
    atlas->prepareLetterDefinitions(u"world, Hello");
    EXPECT_EQ(calls.totalCount(), 0);
}

TEST_F(FontAtlasTest, UnitsWithoutGlyphOrAdvanceAreNotValidAndASpaceIsBoxless)
{
    FontAtlas* atlas = freeTypeAtlas(24);
    ASSERT_NE(atlas, nullptr);
    atlas->prepareLetterDefinitions(u" \uFFFF");
    const FontLetterDefinition space = definitionOf(*atlas, u' ');
    EXPECT_TRUE(space.validDefinition);
    EXPECT_GT(space.xAdvance, 0);
    EXPECT_EQ(space.width, 0);
    EXPECT_EQ(space.height, 0);
    // The unit has an entry, so the lookup inside definitionOf succeeds, but the entry is marked
    // as not valid.
    EXPECT_FALSE(definitionOf(*atlas, u'\uFFFF').validDefinition);
}

TEST_F(FontAtlasTest, AnUnknownUnitLeavesTheOutDefinitionButItsValidFlag)
{
    FontAtlas* atlas = freeTypeAtlas(24);
    ASSERT_NE(atlas, nullptr);
    FontLetterDefinition definition;
    // Values unlike the expected result or the defaults, so that a field the failed lookup
    // overwrites can be told from one it leaves alone.
    definition.validDefinition = true;
    definition.U = 7;
    definition.xAdvance = 9;
    EXPECT_FALSE(atlas->getLetterDefinitionForChar(u'Q', definition));
    EXPECT_FALSE(definition.validDefinition);
    EXPECT_EQ(definition.U, 7);
    EXPECT_EQ(definition.xAdvance, 9);
}

TEST_F(FontAtlasTest, RowsStartBelowTheTallestBoxOfTheRowAbove)
{
    // U+0489 reaches below the line: the row after it must not overwrite it.
    FontAtlas* atlas = freeTypeAtlas(24);
    ASSERT_NE(atlas, nullptr);
    // Prepared alone and first, so that it stands in the first row and the letters after it share
    // that row before wrapping.
    atlas->prepareLetterDefinitions(u"\u0489");
    const FontLetterDefinition tall = definitionOf(*atlas, u'\u0489');
    ASSERT_GT(tall.height, atlas->getCommonLineHeight());
    atlas->prepareLetterDefinitions(lettersFrom(u'A', 26) + lettersFrom(u'a', 26));
    bool secondRow = false;
    for (const char16_t letter : lettersFrom(u'A', 26) + lettersFrom(u'a', 26))
    {
        const FontLetterDefinition definition = definitionOf(*atlas, letter);
        // Letters still beside the tall glyph have V of 0 and are passed over.
        if (definition.V > 0)
        {
            secondRow = true;
            // By the figures given in the pixel tests, 32 rows against a line of 28, the next row
            // must start at 32 or lower on the page, not at 28.
            EXPECT_GE(definition.V, tall.V + tall.height) << static_cast<int>(letter);
        }
    }
    EXPECT_TRUE(secondRow);
}

TEST_F(FontAtlasTest, LettersPastTheLastPageAnAtlasMayHoldAreNotDrawn)
{
    // Rows of 465 pixels, one to a page: a page for every letter or two.
    FontAtlas* atlas = freeTypeAtlas(400);
    ASSERT_NE(atlas, nullptr);
    // At one or two letters a page, this many would need at least twice the permitted pages, so
    // the last letter is sure to find no room.
    const std::u16string text = lettersFrom(u'A', 4 * FontAtlas::kMaxPages);
    atlas->prepareLetterDefinitions(text);
    EXPECT_EQ(atlas->getTextures().size(), static_cast<size_t>(FontAtlas::kMaxPages));
    EXPECT_TRUE(definitionOf(*atlas, text.front()).validDefinition);
    EXPECT_FALSE(definitionOf(*atlas, text.back()).validDefinition);

    atlas->purgeTexturesAtlas();
    // The last letter alone, which was refused before the purge, now gets a place.
    atlas->prepareLetterDefinitions(text.substr(text.size() - 1));
    EXPECT_TRUE(definitionOf(*atlas, text.back()).validDefinition) << "a purge makes room again";
}

// Letters that keep a one-page atlas or fill a second page.
struct PurgeListener
{
    // Records the user data of each purge event. The callback captures this, so the object must
    // stay where it is for as long as the listener is registered.
    explicit PurgeListener(EventDispatcher& dispatcher)
    {
        listener = dispatcher.addCustomEventListener(FontAtlas::EVENT_PURGE_TEXTURES,
                                                     [this](EventCustom* event) { received.push_back(event->getUserData()); });
    }
    EventListenerCustom* listener = nullptr;
    std::vector<void*> received;
};

TEST_F(FontAtlasTest, APurgeKeepsTheFirstPageOfAnAtlasOfSeveral)
{
    PurgeListener purges(*director->getEventDispatcher());
    FontAtlas* onePage = freeTypeAtlas(24);
    FontAtlas* twoPages = freeTypeAtlas(100);
    ASSERT_NE(onePage, nullptr);
    ASSERT_NE(twoPages, nullptr);
    onePage->prepareLetterDefinitions(u"abc");
    twoPages->prepareLetterDefinitions(lettersFrom(u'A', 58));
    ASSERT_EQ(twoPages->getTextures().size(), 2u);
    // Remembered to show that the purge keeps this very texture object instead of making a new
    // one.
    Texture2D* firstPage = twoPages->getTexture(0);

    onePage->purgeTexturesAtlas();
    // With a single page there is nothing to drop: no event is sent and the definitions stay
    // usable.
    EXPECT_TRUE(purges.received.empty());
    FontLetterDefinition definition;
    EXPECT_TRUE(onePage->getLetterDefinitionForChar(u'a', definition));

    twoPages->purgeTexturesAtlas();
    ASSERT_EQ(purges.received.size(), 1u);
    // The event carries the purged atlas as its user data, which lets a listener tell whether the
    // purge concerns it.
    EXPECT_EQ(purges.received[0], twoPages);
    EXPECT_EQ(twoPages->getTextures().size(), 1u);
    EXPECT_EQ(twoPages->getTexture(0), firstPage);
    EXPECT_FALSE(twoPages->getLetterDefinitionForChar(u'A', definition));

    // Glyphs start again at the top left of the first page.
    twoPages->prepareLetterDefinitions(u"Z");
    const FontLetterDefinition z = definitionOf(*twoPages, u'Z');
    EXPECT_EQ(z.U, 0);
    EXPECT_EQ(z.V, 0);
    EXPECT_EQ(z.textureID, 0);
    // Removed before purges goes out of scope, as the callback points into it.
    director->getEventDispatcher()->removeEventListener(purges.listener);
}

TEST_F(FontAtlasTest, AtlasesOfOtherFontsPrepareNothing)
{
    const std::string image = writePng("cells.png", 32, 32);
    // Four cells of 16 by 16 from code 65 define A to D, so x, y and z are outside the map and
    // cannot be added later.
    FontCharMap* charMap = FontCharMap::create(image, 16, 16, 65);
    ASSERT_NE(charMap, nullptr);
    atlases.push_back(charMap->createFontAtlas());
    EXPECT_FALSE(atlases.back()->prepareLetterDefinitions(u"xyz"));
    FontLetterDefinition definition;
    EXPECT_FALSE(atlases.back()->getLetterDefinitionForChar(u'x', definition));
}

TEST(FontGlyphSetsTest, NeheAndAsciiHoldTheirCharactersInOrder)
{
    const std::string nehe = Font::_glyphNEHE;
    // The 94 characters from '!' to '~' fill indexes 0 to 93, and the space comes last.
    EXPECT_EQ(nehe.size(), 95u);
    EXPECT_EQ(nehe.front(), '!');
    EXPECT_EQ(nehe[93], '~');
    EXPECT_EQ(nehe.back(), ' ');

    std::u16string ascii;
    // Converted to UTF-16 because the characters from U+00A1 on take two bytes each in UTF-8, and
    // the sizes below count characters.
    ASSERT_TRUE(StringUtils::UTF8ToUTF16(Font::_glyphASCII, ascii));
    EXPECT_EQ(ascii.substr(0, 3), u"\"!#");
    // 94 plus 94 plus the closing space makes 189; the second group therefore starts at index 94.
    EXPECT_EQ(ascii.size(), 94u + (0xFE - 0xA1 + 1) + 1);
    EXPECT_EQ(ascii[94], u'\u00A1');
    EXPECT_EQ(ascii[ascii.size() - 2], u'\u00FE');
    EXPECT_EQ(ascii.back(), u' ');
}

} // namespace
} // namespace tesmo::test
