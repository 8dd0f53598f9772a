// The legacy labels made from scripts draw their glyphs: pixels read back from the headless
// context, for a system-font "cc.LabelTTF" and a "cc.LabelBMFont" of a bitmap font the test writes.

#include "core/ScriptEngineManager.h"
#include "scripting/LuaTestSupport.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "sprites-text-menus/LabelFixtures.h"
#include "support/CCZWriter.h"

#include <gtest/gtest.h>
#include <tolua++.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

namespace tesmo::test
{
namespace
{

class LegacyLabelPixelsTest : public LabelTest
{
protected:
    void SetUp() override
    {
        LabelTest::SetUp();
        _engine = LuaEngine::getInstance();
        ScriptEngineManager::getInstance()->setScriptEngine(_engine);
        L = _engine->getLuaStack()->getLuaState();
        runLua(L, ("fnt = '" + fntFile + "'").c_str());
    }

    void TearDown() override
    {
        runLua(L, "if label then label:release() label = nil end");
        ScriptEngineManager::getInstance()->removeScriptEngine();
        LabelTest::TearDown();
    }

    // The node the script keeps in the global "label", drawn alone at (20, 20).
    int litPixelsOfLabel()
    {
        lua_getglobal(L, "label");
        auto* label = static_cast<Node*>(static_cast<Ref*>(tolua_tousertype(L, -1, nullptr)));
        lua_pop(L, 1);
        if (label == nullptr)
            return -1;
        label->setAnchorPoint(Vec2::ZERO);
        label->setPosition(Vec2(20, 20));
        return countPixels(drawAndRead(label, 0, 0, 200, 100), lit);
    }

    LuaEngine* _engine = nullptr;
    lua_State* L = nullptr;
};

TEST_F(LegacyLabelPixelsTest, SystemFontLabelDrawsItsGlyphs)
{
    runLua(L, "label = cc.LabelTTF:create('HH', 'sans', 32) label:retain()");
    EXPECT_GT(litPixelsOfLabel(), 50);
    runLua(L, "label:setString('')");
    EXPECT_EQ(0, litPixelsOfLabel());
}

TEST_F(LegacyLabelPixelsTest, BitmapFontLabelDrawsItsBoxes)
{
    runLua(L, "label = cc.LabelBMFont:create('ab', fnt) label:retain()");
    // Two boxes of 10 x 10, the second drawn 3 pixels into the first.
    const int lit = litPixelsOfLabel();
    EXPECT_GE(lit, 170);
    EXPECT_LE(lit, 200);
    EXPECT_EQ("cc.Sprite", evalString(L, "return tolua.type(label:getLetter(0))"));
}

TEST_F(LegacyLabelPixelsTest, BitmapFontCreatorsTakeTwoToFiveArguments)
{
    const char* calls[] = {
        "cc.LabelBMFont:create('a', fnt)",
        "cc.LabelBMFont:create('a', fnt, 50)",
        "cc.LabelBMFont:create('a', fnt, 50, 1)",
        "cc.LabelBMFont:create('a', fnt, 50, 1, {x = 0, y = 0})",
    };
    for (const char* call : calls)
        EXPECT_EQ("cc.LabelBMFont", evalString(L, (std::string("return tolua.type(") + call + ")").c_str())) << call;
}

// The key scripts set reaches the image loader, on the main thread and on the loader's own.
TEST_F(LegacyLabelPixelsTest, EncipheredImagesLoadWithTheKeyFromScripts)
{
    const CCZKeyParts key = {0x1234, 0x5678, 0x9ABC, 0xDEF0};
    std::ifstream pngFile(writePng("plain.png", 8, 4), std::ios::binary);
    const std::string png((std::istreambuf_iterator<char>(pngFile)), std::istreambuf_iterator<char>());
    const std::string secret = cczContainer(png, true, key);
    const std::string first = writeFile("first.ccz", secret);
    const std::string second = writeFile("second.ccz", secret);
    const std::string third = writeFile("third.ccz", secret);
    TextureCache* cache = director->getTextureCache();

    runLua(L, "cc.ZipUtils:setPvrEncryptionKey(1, 2, 3, 4)");
    EXPECT_EQ(nullptr, cache->addImage(first));
    runLua(L, "cc.ZipUtils:setPvrEncryptionKey(0x1234, 0x5678, 0x9ABC, 0xDEF0) "
              "cc.ZipUtils:setPvrEncryptionKey(9, 9, 9) cc.ZipUtils:setPvrEncryptionKeyPart(7, 1)");
    Texture2D* loaded = cache->addImage(first);
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(8, loaded->getPixelsWide());

    Texture2D* fromLoader = nullptr;
    cache->addImageAsync(second, [&fromLoader](Texture2D* texture) { fromLoader = texture; });
    // The key changes while the loader may be reading it, and is back in place before the third.
    runLua(L, "cc.ZipUtils:setPvrEncryptionKeyPart(0, 1) cc.ZipUtils:setPvrEncryptionKeyPart(0, 0x1234)");
    Texture2D* thirdTexture = nullptr;
    cache->addImageAsync(third, [&thirdTexture](Texture2D* texture) { thirdTexture = texture; });
    for (int frame = 0; frame < 600 && thirdTexture == nullptr; ++frame)
    {
        pass();
        usleep(1000);
    }
    ASSERT_NE(nullptr, thirdTexture);
    EXPECT_EQ(4, thirdTexture->getPixelsHigh());
    // The second may have been read under the passing key; either way it was decided whole.
    if (fromLoader != nullptr)
    {
        EXPECT_EQ(8, fromLoader->getPixelsWide());
    }
}

} // namespace
} // namespace tesmo::test
