/*
 * Checks what becomes of bitmap font data, the FreeType library and glyph atlases when the
 * Director ends or purges its caches, the latter started from a Lua script. endDirector swaps the
 * Director in the middle of a test, so the tests can look at static font state on both sides of
 * the change.
 */
#include "core/Director.h"
#include "core/ScriptEngineManager.h"
#include "platform/FileUtils.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "sprites-text-menus/BMFontConfiguration.h"
#include "sprites-text-menus/FontAtlas.h"
#include "sprites-text-menus/FontAtlasCache.h"
#include "sprites-text-menus/FontFNT.h"
#include "sprites-text-menus/FontFreeType.h"
#include "support/FontTestFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace tesmo::test
{
namespace
{

// Two versions of one file that differ in their number of characters, so the size of the
// definitions tells which was loaded.
const char* const kFntWithOneChar = "common lineHeight=16\npage id=0 file=\"page.png\"\nchar id=65 x=0 y=0 width=8 height=8\n";
const char* const kFntWithTwoChars =
    "common lineHeight=16\npage id=0 file=\"page.png\"\nchar id=65 x=0 y=0 width=8 height=8\n"
    "char id=66 x=8 y=0 width=8 height=8\n";

class FontDirectorTest : public FontTestFolder
{
protected:
    // Ends the Director as the frame loop does and starts the next one, with this test's folder
    // on the search path again.
    void endDirector()
    {
        director->end();
        pass();
        // The fixture's pointers are replaced here, so a test must not go on using a copy taken
        // before the call.
        view = nullptr;
        director = Director::getInstance();
        FileUtils::getInstance()->setSearchPaths({folder.string() + "/"});
    }
};

TEST_F(FontDirectorTest, EndingTheDirectorDropsBitmapFontsAndEndsFreeType)
{
    writeFile("font.fnt", kFntWithOneChar);
    ASSERT_NE(FNTConfigLoadFile("font.fnt"), nullptr);
    FontFreeType::create(kFontFile, 20, GlyphCollection::DYNAMIC, nullptr)->createFontAtlas()->release();
    // The library is still running although the atlas is released, so its end below comes from
    // ending the Director.
    ASSERT_TRUE(FontFreeType::isFreeTypeInitialized());

    // Rewritten before the end: a configuration still cached would report one definition, while a
    // fresh load reports two.
    writeFile("font.fnt", kFntWithTwoChars);
    endDirector();
    EXPECT_FALSE(FontFreeType::isFreeTypeInitialized());
    BMFontConfiguration* reloaded = FNTConfigLoadFile("font.fnt");
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(reloaded->getFontDefinitions().size(), 2u);
    // Drops the configuration loaded just above, so it does not stay cached for later tests.
    FontFNT::purgeCachedData();
}

TEST_F(FontDirectorTest, FreeTypeEndsWithTheLastFontLeftAtTheEnd)
{
    FontFreeType* kept = FontFreeType::create(kFontFile, 20, GlyphCollection::DYNAMIC, nullptr, false, 2);
    ASSERT_NE(kept, nullptr);
    endDirector();
    // The font still held keeps the library running past the Director's end; it can still render,
    // and releasing it ends the library.
    EXPECT_TRUE(FontFreeType::isFreeTypeInitialized());
    long width = 0;
    long height = 0;
    Rect rect;
    int advance = 0;
    EXPECT_NE(kept->getGlyphBitmap(u'A', width, height, rect, advance), nullptr);
    kept->release();
    EXPECT_FALSE(FontFreeType::isFreeTypeInitialized());

    // A font made afterwards starts the library again.
    FontFreeType* later = FontFreeType::create(kFontFile, 20, GlyphCollection::DYNAMIC, nullptr);
    ASSERT_NE(later, nullptr);
    EXPECT_TRUE(FontFreeType::isFreeTypeInitialized());
    EXPECT_NE(later->getGlyphBitmap(u'A', width, height, rect, advance), nullptr);
    later->release();
}

TEST_F(FontDirectorTest, ScriptsPurgeAtlasesThroughTheDirectorAndHearOfIt)
{
    FontAtlas* atlas = FontAtlasCache::getFontAtlasTTF(TTFConfig(kFontFile, 100));
    ASSERT_NE(atlas, nullptr);
    std::u16string letters;
    for (char16_t letter = u'A'; letter <= u'z'; ++letter)
        letters += letter;
    atlas->prepareLetterDefinitions(letters);
    // A second page is required, as a one-page atlas would be left alone and no event sent.
    ASSERT_EQ(atlas->getTextures().size(), 2u);

    LuaEngine* engine = LuaEngine::getInstance();
    ScriptEngineManager::getInstance()->setScriptEngine(engine);
    LuaStack* stack = engine->getLuaStack();
    // The script returns its own event count, which executeString hands back as an int. The event
    // name is spelled out and must match FontAtlas::EVENT_PURGE_TEXTURES.
    const int heard = stack->executeString(
        "local heard = 0 "
        "local listener = cc.EventListenerCustom:create('__cc_FontAtlasPurgeTextures', "
        "    function(event) heard = heard + 1 end) "
        "local dispatcher = cc.Director:getInstance():getEventDispatcher() "
        "dispatcher:addEventListenerWithFixedPriority(listener, 1) "
        "cc.Director:getInstance():purgeCachedData() "
        "dispatcher:removeEventListener(listener) "
        "return heard");
    ScriptEngineManager::getInstance()->removeScriptEngine();

    EXPECT_EQ(heard, 1);
    EXPECT_EQ(atlas->getTextures().size(), 1u);
    FontLetterDefinition definition;
    EXPECT_FALSE(atlas->getLetterDefinitionForChar(u'A', definition));
    // The atlas came from the cache, so it is given back through the cache and not released
    // directly.
    EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(atlas));
}

} // namespace
} // namespace tesmo::test
