/*
 * Checks how the font atlas cache shares, names, counts and drops atlases made from font files,
 * bitmap fonts and char maps. Every successful request adds a reference that has to be given back
 * through releaseFontAtlas, and the atlas leaves the cache with its last one. The fixture
 * therefore records the atlases a test takes, gives them back in TearDown and expects an empty
 * cache afterwards. Tests about releasing take their atlases without recording them and balance
 * the references themselves.
 */
#include "core/Director.h"
#include "core/EventCustom.h"
#include "core/EventDispatcher.h"
#include "core/EventListenerCustom.h"
#include "renderer/TextureCache.h"
#include "sprites-text-menus/FontAtlas.h"
#include "sprites-text-menus/FontAtlasCache.h"
#include "sprites-text-menus/FontFreeType.h"
#include "support/FontTestFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

class FontAtlasCacheTest : public FontTestFolder
{
protected:
    void TearDown() override
    {
        // An atlas taken several times is listed as often, and each entry gives back one
        // reference. This runs before the base fixture's TearDown.
        for (FontAtlas* atlas : held)
            EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(atlas));
        EXPECT_EQ(FontAtlasCache::getCachedAtlasCount(), 0u);
        FontTestFolder::TearDown();
    }

    FontAtlas* hold(FontAtlas* atlas)
    {
        // A null is not recorded, since releasing it returns false and would fail the TearDown.
        if (atlas != nullptr)
            held.push_back(atlas);
        return atlas;
    }

    FontAtlas* ttf(int size, int outline = 0, bool distanceField = false)
    {
        return hold(FontAtlasCache::getFontAtlasTTF(
            TTFConfig(kFontFile, size, GlyphCollection::DYNAMIC, {}, distanceField, outline)));
    }

    // Atlases are named after the file the font resolves to.
    std::string named(const std::string& file, const std::string& rest) const
    {
        return (folder / file).string() + rest;
    }

    // Only compares the pointer and never reads through it, so it may be asked about an atlas that
    // has already been destroyed.
    bool isCached(const FontAtlas* atlas) const
    {
        for (const std::string& name : names())
            if (FontAtlasCache::findFontAtlas(name) == atlas)
                return true;
        return false;
    }

    // The names that isCached looks up. An atlas of any other size or outline counts as not cached
    // until its name is added here.
    std::vector<std::string> names() const
    {
        return {named(kFontFile, "_DYNAMIC_24_outline_0"), named(kFontFile, "_DYNAMIC_100_outline_0"),
                named(kFontFile, "_DYNAMIC_101_outline_0")};
    }

    std::vector<FontAtlas*> held;
};

TEST_F(FontAtlasCacheTest, OneFileAndSizeShareAnAtlasAndOutlinesDoNot)
{
    FontAtlas* first = ttf(24);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(ttf(24), first);
    // One reference for each request. findFontAtlas below adds none, or the cache would not be
    // empty after TearDown.
    EXPECT_EQ(first->getReferenceCount(), 2u);
    EXPECT_EQ(FontAtlasCache::findFontAtlas(named(kFontFile, "_DYNAMIC_24_outline_0")), first);
    FontAtlas* outline1 = ttf(24, 1);
    FontAtlas* outline2 = ttf(24, 2);
    EXPECT_NE(outline1, first);
    EXPECT_NE(outline2, outline1);
    EXPECT_EQ(FontAtlasCache::getCachedAtlasCount(), 3u);
}

TEST_F(FontAtlasCacheTest, DistanceFieldNamesAndFonts)
{
    // With an outline there is no distance field: neither in the name nor in the font.
    FontAtlas* outlined = ttf(30, 2, true);
    ASSERT_NE(outlined, nullptr);
    EXPECT_EQ(FontAtlasCache::findFontAtlas(named(kFontFile, "_DYNAMIC_30_outline_2")), outlined);
    EXPECT_FALSE(static_cast<const FontFreeType*>(outlined->getFont())->isDistanceFieldEnabled());

    // Every distance-field size is rendered at 50 pixels.
    director->setContentScaleFactor(2.0f);
    FontAtlas* small = ttf(12, 0, true);
    FontAtlas* large = ttf(70, 0, true);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small, large);
    // 50 pixels at a scale factor of 2 are 25, hence "df25" for both 12 and 70.
    EXPECT_EQ(FontAtlasCache::findFontAtlas(named(kFontFile, "_DYNAMIC_df25_outline_0")), small);
    EXPECT_TRUE(static_cast<const FontFreeType*>(small->getFont())->isDistanceFieldEnabled());
    EXPECT_EQ(FontAtlasCache::generateFontName("a.ttf", 25, GlyphCollection::NEHE, true), "a.ttf_NEHE_df25");
}

TEST_F(FontAtlasCacheTest, AnAtlasHeldTwiceDiesAtTheSecondRelease)
{
    // Not recorded with hold(), because the test gives back both references itself and TearDown
    // would release the atlas again.
    FontAtlas* atlas = FontAtlasCache::getFontAtlasTTF(TTFConfig(kFontFile, 24));
    ASSERT_NE(FontAtlasCache::getFontAtlasTTF(TTFConfig(kFontFile, 24)), nullptr);
    EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(atlas));
    EXPECT_TRUE(isCached(atlas));
    // The font data is counted once for the atlas, not once for each request, so it is still 1
    // here and 0 when the atlas dies.
    EXPECT_EQ(FontFreeType::getCachedFontDataUsers(kFontFile), 1);
    EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(atlas));
    EXPECT_EQ(FontAtlasCache::getCachedAtlasCount(), 0u);
    EXPECT_EQ(FontFreeType::getCachedFontDataUsers(kFontFile), 0);
    EXPECT_FALSE(FontAtlasCache::releaseFontAtlas(nullptr));
}

TEST_F(FontAtlasCacheTest, AnAtlasReleasedPastTheCacheLeavesItsMap)
{
    FontAtlas* atlas = FontAtlasCache::getFontAtlasTTF(TTFConfig(kFontFile, 24));
    ASSERT_NE(atlas, nullptr);
    // Drops the only reference without going through the cache. The entry must go with the atlas,
    // or the next request would be handed a destroyed one.
    atlas->release();
    EXPECT_EQ(FontAtlasCache::getCachedAtlasCount(), 0u);
    EXPECT_NE(hold(FontAtlasCache::getFontAtlasTTF(TTFConfig(kFontFile, 24))), nullptr);
}

TEST_F(FontAtlasCacheTest, OtherCellsAndImageOffsetsGetAtlasesOfTheirOwn)
{
    const std::string image = writePng("cells.png", 64, 64);
    FontAtlas* bigCells = hold(FontAtlasCache::getFontAtlasCharMap(image, 32, 32, 65));
    FontAtlas* smallCells = hold(FontAtlasCache::getFontAtlasCharMap(image, 16, 16, 65));
    FontAtlas* otherFirst = hold(FontAtlasCache::getFontAtlasCharMap(image, 16, 16, 97));
    // Neither side alone tells cells apart.
    FontAtlas* wideCells = hold(FontAtlasCache::getFontAtlasCharMap(image, 32, 16, 65));
    // 32 x 16 and 16 x 32 cells both cut the 64 x 64 image into 8, so only the separate sides can
    // tell these two atlases apart.
    FontAtlas* tallCells = hold(FontAtlasCache::getFontAtlasCharMap(image, 16, 32, 65));
    ASSERT_NE(bigCells, nullptr);
    EXPECT_NE(bigCells, smallCells);
    for (FontAtlas* other : {bigCells, smallCells, tallCells})
        EXPECT_NE(wideCells, other);
    EXPECT_NE(tallCells, bigCells);
    EXPECT_NE(tallCells, smallCells);
    EXPECT_NE(smallCells, otherFirst);
    EXPECT_EQ(hold(FontAtlasCache::getFontAtlasCharMap(image, 16, 16, 97)), otherFirst);
    FontLetterDefinition definition;
    // 16-pixel cells give 4 * 4 = 16 characters from 65 ('A') to 80 ('P'). 32-pixel cells give
    // only 4, 'A' to 'D', so 'P' is missing there.
    EXPECT_TRUE(smallCells->getLetterDefinitionForChar(u'P', definition));
    EXPECT_FALSE(bigCells->getLetterDefinitionForChar(u'P', definition));

    Texture2D* texture = director->getTextureCache()->addImage(image);
    // The same cells of the same image get a separate atlas when asked for by texture instead of
    // by path.
    FontAtlas* fromTexture = hold(FontAtlasCache::getFontAtlasCharMap(texture, 16, 16, 65));
    EXPECT_NE(fromTexture, nullptr);
    EXPECT_NE(fromTexture, smallCells);
    FontAtlas* wideFromTexture = hold(FontAtlasCache::getFontAtlasCharMap(texture, 32, 16, 65));
    FontAtlas* tallFromTexture = hold(FontAtlasCache::getFontAtlasCharMap(texture, 16, 32, 65));
    EXPECT_NE(wideFromTexture, tallFromTexture);
    EXPECT_NE(wideFromTexture, fromTexture);

    writeFile("font.fnt", "common lineHeight=16\npage id=0 file=\"cells.png\"\nchar id=65 x=0 y=0 width=8 height=8\n");
    FontAtlas* plain = hold(FontAtlasCache::getFontAtlasFNT("font.fnt"));
    FontAtlas* moved = hold(FontAtlasCache::getFontAtlasFNT("font.fnt", Vec2(2, 4)));
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(plain, moved);
    // Without an offset the name ends in "_CUSTOM_0", and the moved atlas must not be stored under
    // it.
    EXPECT_EQ(FontAtlasCache::findFontAtlas(named("font.fnt", "_CUSTOM_0")), plain);
    EXPECT_EQ(hold(FontAtlasCache::getFontAtlasFNT("font.fnt", Vec2(2, 4))), moved);
}

TEST_F(FontAtlasCacheTest, EverySpellingOfOneFileSharesItsAtlasAndItsFontData)
{
    writeFile("font.fnt", "common lineHeight=16\npage id=0 file=\"cells.png\"\nchar id=65 x=0 y=0 width=8 height=8\n");
    writePng("cells.png", 64, 64);
    // Creates the folder d, which the spellings through "d/../" pass through.
    writeFile("d/keep", "");
    FontAtlas* ttfAtlas = ttf(24);
    FontAtlas* fntAtlas = hold(FontAtlasCache::getFontAtlasFNT("font.fnt"));
    ASSERT_NE(ttfAtlas, nullptr);
    ASSERT_NE(fntAtlas, nullptr);
    // The prefix is a std::string so that + joins it to the file names.
    for (const std::string prefix : {"./", ".//", "d/../", "d/./../"})
    {
        EXPECT_EQ(hold(FontAtlasCache::getFontAtlasTTF(TTFConfig(prefix + kFontFile, 24))), ttfAtlas) << prefix;
        EXPECT_EQ(hold(FontAtlasCache::getFontAtlasFNT(prefix + "font.fnt")), fntAtlas) << prefix;
    }
    EXPECT_EQ(FontAtlasCache::getCachedAtlasCount(), 2u);
    // Asking under another spelling still finds the one set of font data.
    EXPECT_EQ(FontFreeType::getCachedFontDataUsers("./" + std::string(kFontFile)), 1);
}

TEST_F(FontAtlasCacheTest, FontsThatCannotBeMadeStoreNothing)
{
    EXPECT_EQ(FontAtlasCache::getFontAtlasTTF(TTFConfig("missing.ttf", 24)), nullptr);
    EXPECT_EQ(FontAtlasCache::getFontAtlasFNT("missing.fnt"), nullptr);
    EXPECT_EQ(FontAtlasCache::getFontAtlasCharMap("missing.plist"), nullptr);
    // The cast picks the overload that takes a texture.
    EXPECT_EQ(FontAtlasCache::getFontAtlasCharMap(static_cast<Texture2D*>(nullptr), 16, 16, 65), nullptr);
    EXPECT_EQ(FontAtlasCache::getCachedAtlasCount(), 0u);
}

// Fills an atlas past its first page.
void fillTwoPages(FontAtlas* atlas)
{
    // 'A' to 'z' inclusive is 58 characters, which at sizes 100 and 101 need a second page.
    std::u16string letters;
    for (char16_t letter = u'A'; letter <= u'z'; ++letter)
        letters += letter;
    atlas->prepareLetterDefinitions(letters);
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_EQ(atlas->getTextures().size(), 2u);
}

TEST_F(FontAtlasCacheTest, APurgeListenerMayGiveBackAndTakeAtlases)
{
    // These two are not recorded, because the listener below gives back their only references. The
    // small one is left to TearDown.
    FontAtlas* first = FontAtlasCache::getFontAtlasTTF(TTFConfig(kFontFile, 100));
    FontAtlas* second = FontAtlasCache::getFontAtlasTTF(TTFConfig(kFontFile, 101));
    FontAtlas* small = ttf(24);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    fillTwoPages(first);
    fillTwoPages(second);

    int purges = 0;
    FontAtlas* taken = nullptr;
    EventListenerCustom* listener = director->getEventDispatcher()->addCustomEventListener(
        FontAtlas::EVENT_PURGE_TEXTURES,
        [&](EventCustom* event)
        {
            ++purges;
            // A second call must not release the two atlases again, as they are gone by then.
            if (purges > 1)
                return;
            // The first purge gives back the last holds of both atlases and takes a new one.
            auto* purged = static_cast<FontAtlas*>(event->getUserData());
            // Either atlas may be purged first, so the test does not rely on an order.
            EXPECT_TRUE(purged == first || purged == second);
            EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(first));
            // One of these releases destroys the atlas being purged and the other one still
            // waiting for its turn, so the purge has to cope with entries vanishing while it runs.
            EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(second));
            // Adds an entry to the cache in the middle of the purge; ttf() records it for
            // TearDown.
            taken = ttf(40);
        });
    FontAtlasCache::purgeCachedData();
    director->getEventDispatcher()->removeEventListener(listener);

    // The other two-page atlas was destroyed before its turn, and neither the small atlas nor the
    // new one raises the event, so there is exactly one call.
    EXPECT_EQ(purges, 1);
    EXPECT_NE(taken, nullptr);
    EXPECT_FALSE(isCached(first));
    EXPECT_FALSE(isCached(second));
    // The small atlas and the one taken by the listener remain.
    EXPECT_EQ(FontAtlasCache::getCachedAtlasCount(), 2u);
    FontLetterDefinition definition;
    EXPECT_FALSE(small->getLetterDefinitionForChar(u'A', definition));
}

} // namespace
} // namespace tesmo::test
