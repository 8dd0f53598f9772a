// A script that shows an update, has a second one written in place and purges the file names
// sees the second in new objects, as a game's main script does after its updater finished.

#include "core/ScriptEngineManager.h"
#include "platform/FileUtils.h"
#include "platform/linux/FontLocator.h"
#include "scripting/LuaTestSupport.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "sprites-text-menus/FontAtlasCache.h"
#include "support/FontTestFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace tesmo::test
{
namespace
{

namespace fs = std::filesystem;

// Plays a game's update cycle twice in one process: files are written into an update folder, then
// a script purges the file names, makes a label and a sprite from them and reports their widths.
// The two updates use the same file names but a different font and picture width, so the widths
// tell which update an object shows. The script retains its objects in the global shownObjects,
// which lets the test ask the first pair again after the second update and lets TearDown release
// them.
class SecondUpdateScriptTest : public FontTestFolder
{
protected:
    void SetUp() override
    {
        FontTestFolder::SetUp();
        engine = LuaEngine::getInstance();
        ScriptEngineManager::getInstance()->setScriptEngine(engine);
        L = engine->getLuaStack()->getLuaState();
        updates = fs::path(FileUtils::getInstance()->getWritablePath()) / "script-update";
        fs::remove_all(updates);
        // The update folder comes first, so a file in it wins over one of the same name in the
        // test's own folder. It was emptied just before, so nothing from an earlier run can be
        // found there.
        FileUtils::getInstance()->setSearchPaths({updates.string() + "/", folder.string() + "/"});
        monoFont = platform::FontLocator::findFamily("DejaVu Sans Mono");
        ASSERT_FALSE(monoFont.empty()) << "DejaVu Sans Mono is not installed";
    }

    void TearDown() override
    {
        // The objects are released by script, so this has to run before the engine is removed. The
        // empty table covers a test that stopped before it made one.
        run("for _, shown in ipairs(shownObjects or {}) do shown:release() end shownObjects = nil");
        ScriptEngineManager::getInstance()->removeScriptEngine();
        FontAtlasCache::purgeCachedData();
        FontTestFolder::TearDown();
        std::error_code ignored;
        fs::remove_all(updates, ignored);
    }

    static std::string bytesOf(const fs::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // An update as the updater writes it: over the same names in the same folder.
    void writeUpdate(const std::string& font, int pictureWidth) const
    {
        fs::create_directories(updates / "fonts");
        fs::create_directories(updates / "img");
        const std::string picture = bytesOf(writePng("made.png", pictureWidth, 4));
        // The stream is a temporary that closes at the end of the statement, so the whole file is
        // written before a script opens it.
        std::ofstream(updates / "fonts/f.ttf", std::ios::binary) << bytesOf(font);
        std::ofstream(updates / "img/p.png", std::ios::binary) << picture;
    }

    std::string eval(const std::string& code) { return evalString(L, code.c_str()); }
    void run(const std::string& code) { runLua(L, code.c_str()); }

    // "iiiiiiii" at 40 pixels, from the font file's own advance of "i".
    int textWidthIn(const std::string& fontFile) const
    {
        // The advance is rounded for one glyph and then multiplied, so an advance of 24.08 gives 8
        // * 24 = 192, not 193.
        return 8 * static_cast<int>(std::lround(advanceInFont(U'i', 40, fontFile)));
    }

    LuaEngine* engine = nullptr;
    lua_State* L = nullptr;
    fs::path updates;
    std::string monoFont;
};

TEST_F(SecondUpdateScriptTest, NewObjectsShowTheSecondUpdateAfterTheScriptPurges)
{
    // The purge comes before the two create calls so that they look the names up afresh. The label
    // goes into the table before the sprite, which makes them entries 1 and 2 for the last check.
    const char* showBoth = "local fu = cc.FileUtils:getInstance() fu:purgeCachedEntries() "
                           "local label = cc.Label:createWithTTF('iiiiiiii', 'fonts/f.ttf', 40) "
                           "local sprite = cc.Sprite:create('img/p.png') "
                           "shownObjects = shownObjects or {} "
                           "label:retain() sprite:retain() "
                           "table.insert(shownObjects, label) table.insert(shownObjects, sprite) "
                           "return string.format('%d %d', label:getContentSize().width, "
                           "sprite:getContentSize().width)";
    writeUpdate(monoFont, 8);
    ASSERT_EQ(eval(showBoth), std::to_string(textWidthIn(monoFont)) + " 8");

    const std::string packagedFont = (folder / kFontFile).string();
    writeUpdate(packagedFont, 16);
    EXPECT_EQ(eval(showBoth), std::to_string(textWidthIn(packagedFont)) + " 16");
    // The first update's objects keep what they show.
    EXPECT_EQ(eval("return string.format('%d %d', shownObjects[1]:getContentSize().width, "
                   "shownObjects[2]:getContentSize().width)"),
              std::to_string(textWidthIn(monoFont)) + " 8");
}

} // namespace
} // namespace tesmo::test
