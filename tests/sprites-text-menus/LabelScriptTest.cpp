// Labels and menu items driven by scripts through the real Lua stack: children that leave,
// distance-field scales, char-map lines and font sizes.

#include "LabelFixtures.h"
#include "core/Scene.h"
#include "core/ScriptEngineManager.h"
#include "scripting/LuaTestSupport.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "sprites-text-menus/LabelBMFont.h"
#include "sprites-text-menus/LabelTTF.h"
#include "sprites-text-menus/MenuItemFont.h"

#include <gtest/gtest.h>

#include <string>

namespace tesmo::test
{
namespace
{

// Each test drives nodes through one Lua state held in L. Scripts share globals: font and fnt are
// paths set once per test, and node is whatever the current chunk builds, so a later chunk can go
// on working with it.
class LabelScriptTest : public LabelTest
{
protected:
    void SetUp() override
    {
        LabelTest::SetUp();
        engine = LuaEngine::getInstance();
        ScriptEngineManager::getInstance()->setScriptEngine(engine);
        L = engine->getLuaStack()->getLuaState();
        // Both paths are pasted into single-quoted Lua strings, so a quote or backslash in a path
        // would change or break the chunk.
        runLua(L, ("font = '" + std::string(kFontFile) + "' fnt = '" + fntFile + "'").c_str());
        scene = Scene::create();
        director->runWithScene(scene);
        // Scripts fetch the running scene from the director and add nodes to it, so frames must
        // pass before a test body starts.
        pass();
        pass();
    }

    void TearDown() override
    {
        // The global is dropped while the engine is still registered, so the script no longer
        // refers to a node when the base class tears down.
        runLua(L, "node = nil");
        ScriptEngineManager::getInstance()->removeScriptEngine();
        LabelTest::TearDown();
    }

    // Results come back as text, which is why scripts join several values with spaces and the
    // tests compare strings such as "nil nil nil".
    std::string eval(const std::string& code) { return evalString(L, code.c_str()); }

    LuaEngine* engine = nullptr;
    lua_State* L = nullptr;
    Scene* scene = nullptr;
};

// A child that a script takes away is freed by the next frame; what pointed at it must not be used.
struct LeavingChild
{
    // Chunks run in field order, with a frame after make and another after removal. An empty use
    // runs nothing.
    const char* make;
    const char* removal;
    const char* use;
    // One word per getter result. The probing script wraps getters in extra parentheses, so one
    // that returns no value gives nil instead of making tostring fail.
    const char* expected;
};

TEST_F(LabelScriptTest, MenuItemsForgetImagesAndLabelsThatLeave)
{
    // The sprite item appears twice: once losing its images together, once losing them singly by
    // three routes. There the child with tag 2 is the selected image, since all three getters must
    // then answer nil.
    const LeavingChild cases[] = {
        {"node = cc.MenuItemSprite:create(cc.Node:create(), cc.Node:create(), cc.Node:create())",
         "node:removeAllChildren()", "", "nil nil nil"},
        {"node = cc.MenuItemSprite:create(cc.Node:create(), cc.Node:create(), cc.Node:create())",
         "node:getNormalImage():removeFromParent() node:removeChildByTag(2) node:getDisabledImage():removeFromParent()",
         "", "nil nil nil"},
        {"node = cc.MenuItemLabel:create(cc.Label:createWithBMFont(fnt, 'ab'))", "node:getLabel():removeFromParent()",
         "node:setString('cd')", "nil"},
        {"node = cc.MenuItemFont:create('ab')", "node:removeAllChildren()", "node:setFontSizeObj(20)", "nil"},
    };
    for (const LeavingChild& item : cases)
    {
        SCOPED_TRACE(item.removal);
        runLua(L, item.make);
        // The scene keeps the item alive across the frames below, so only the removed children go
        // away.
        runLua(L, "cc.Director:getInstance():getRunningScene():addChild(node)");
        pass();
        runLua(L, item.removal);
        // This frame has to come between removal and use. Without it the child could still be
        // alive, and a stale pointer would appear to work.
        pass();
        runLua(L, item.use);
        // Everything an item does with its images or label, after they are gone.
        EXPECT_EQ(item.expected,
                  eval("node:selected() node:unselected() node:setEnabled(false) node:setEnabled(true)\n"
                       "node:activate()\n"
                       "if node.getLabel then return tostring((node:getLabel())) end\n"
                       "return tostring((node:getNormalImage())) .. ' ' .. tostring((node:getSelectedImage())) ..\n"
                       "  ' ' .. tostring((node:getDisabledImage()))"));
        // The item is still in the scene, so a whole frame also runs over it without its children.
        pass();
        runLua(L, "node:removeFromParent() node = nil");
    }
}

TEST_F(LabelScriptTest, TheOlderWrappersForgetTheirInnerLabelWhenItLeaves)
{
    LabelTTF* ttf = LabelTTF::create("hi", "DejaVu Sans", 20);
    LabelBMFont* bitmap = LabelBMFont::create("ab", fntFile);
    ASSERT_NE(nullptr, bitmap);
    // The casts give both wrappers one element type, which the braced list needs for deduction.
    for (Node* wrapper : {static_cast<Node*>(ttf), static_cast<Node*>(bitmap)})
    {
        scene->addChild(wrapper);
        // The wrapper stays in the scene while its inner label leaves, so the calls after the next
        // frame reach a live wrapper with nothing inside.
        wrapper->removeAllChildren();
    }
    pass();
    // With no inner label to hold it, the new text is dropped: the getters below answer an empty
    // string, not "x".
    ttf->setString("x");
    bitmap->setString("x");
    EXPECT_EQ("", ttf->getString());
    EXPECT_EQ("", bitmap->getString());
    EXPECT_EQ(nullptr, ttf->getLabel());
    EXPECT_EQ(nullptr, bitmap->getLabel());
    EXPECT_EQ(Size::ZERO, ttf->getContentSize());
    EXPECT_EQ(Size::ZERO, bitmap->getContentSize());
    EXPECT_EQ(nullptr, bitmap->getLetter(0));
    pass();
}

TEST_F(LabelScriptTest, TheFontScaleLeavesWithTheDistanceField)
{
    // Glow switches to a distance-field atlas at 40 / 50 of its size; an outline leaves it.
    EXPECT_EQ("1 1 1", eval("node = cc.Label:createWithTTF({fontFilePath = font, fontSize = 40}, 'Hi')\n"
                            "node:enableGlow({r = 255, g = 255, b = 0, a = 255})\n"
                            "node:enableOutline({r = 255, g = 0, b = 0, a = 255}, 2)\n"
                            "local outlined = node:getScaleX()\n"
                            "node:disableEffect()\n"
                            "cc.Director:getInstance():getRunningScene():addChild(node, 0, 77)\n"
                            "return outlined .. ' ' .. node:getScaleX() .. ' ' .. node:getScaleY()"));
    // Tag 77, given in the script, lets the C++ side find the node that Lua built.
    auto* glowed = dynamic_cast<Label*>(scene->getChildByTag(77));
    ASSERT_NE(nullptr, glowed);
    glowed->setPosition(100, 100);
    // Scale getters alone can't show that the effects are gone, so the label is drawn and its lit
    // pixels are compared with those of one that never had an effect.
    const int glowedPixels = countPixels(drawAndRead(glowed, 0, 0, 300, 200), lit);
    Label* plain = Label::createWithTTF(TTFConfig(kFontFile, 40), "Hi");
    plain->setPosition(100, 100);
    EXPECT_EQ(countPixels(drawAndRead(plain, 0, 0, 300, 200), lit), glowedPixels);
    // Two blank reads would also be equal, so the count must be above zero.
    EXPECT_GT(glowedPixels, 0);

    // A plain configuration after a distance-field one keeps the scale the script set.
    EXPECT_EQ("2 2", eval("node = cc.Label:createWithTTF({fontFilePath = font, fontSize = 25,\n"
                          "  distanceFieldEnabled = true}, 'Hi')\n"
                          "node:setScale(2)\n"
                          "node:setTTFConfig({fontFilePath = font, fontSize = 25})\n"
                          "return node:getScaleX() .. ' ' .. node:getScaleY()"));
}

// The growth must exceed 1 as well as match the lone space; if both spaces measured zero, the
// tolerance check alone would pass.
TEST_F(LabelScriptTest, ASystemFontLabelKeepsItsTrailingSpace)
{
    // Its bitmap is whole pixels wide: within a pixel of "Alice:" and a space measured alone.
    EXPECT_EQ("true", eval("local function width(text)\n"
                           "  return cc.Label:createWithSystemFont(text, '', 24):getContentSize().width\n"
                           "end\n"
                           "local grown = width('Alice: ') - width('Alice:')\n"
                           "return tostring(grown > 1 and math.abs(grown - width(' ')) <= 1)"));
}

TEST_F(LabelScriptTest, CharMapLinesAreOneCellApartAtAnyContentScale)
{
    director->setContentScaleFactor(2.0f);
    // 40 x 40 pixels: 2 x 2 cells of 10 x 10 points, "0" to "3".
    writePng("digits.png", 40, 40);
    // Character 48 is "0", the first cell. Two lines of 10 points make the height 20. The newline
    // counts as letter 1, so letters 0 and 2 are "1" and "2", one cell of 10 apart.
    EXPECT_EQ("20 10", eval("node = cc.Label:createWithCharMap('digits.png', 10, 10, 48)\n"
                            "node:setString('1\\n2')\n"
                            "return node:getContentSize().height .. ' ' ..\n"
                            "  (node:getLetter(0):getPositionY() - node:getLetter(2):getPositionY())"));
    // The director outlives this label, so the factor is put back. The check above is an EXPECT,
    // which lets this line run even after a mismatch.
    director->setContentScaleFactor(1.0f);
}

TEST_F(LabelScriptTest, LettersPastWhatOneDrawReachesAreAllPlacedOnTheirGlyphPage)
{
    ::testing::internal::CaptureStdout();
    // 16384 + 40 gives 16424 letters, so index 16423 is the last one. Asking for it shows that the
    // tail was placed too.
    EXPECT_EQ("16424 true", eval("node = cc.Label:createWithBMFont(fnt, string.rep('a', 16384 + 40))\n"
                                 "node:getContentSize()\n"
                                 "return node:getStringLength() .. ' ' .. tostring(node:getLetter(16423) ~= nil)"));
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::string::npos, output.find("do not fit")) << output.substr(0, 400);
}

TEST_F(LabelScriptTest, AnUnsupportedTrueTypeSizeIsRefusedNamingTheSizeGiven)
{
    struct Case
    {
        // Lua source text, pasted unquoted into the call so that the script parses it as a number.
        const char* size;
        const char* named;
    };
    // The values lie on both sides of the 1 to 1024 range: 5000 and 1e12 above, -10 and 0.5 below.
    // The message prints the last in short form, as 1e+12.
    for (const Case c : {Case{"5000", "not 5000 and 0"}, Case{"-10", "not -10 and 0"}, Case{"0.5", "not 0.5 and 0"},
                         Case{"1e12", "not 1e+12 and 0"}})
    {
        ::testing::internal::CaptureStdout();
        EXPECT_EQ("nil", eval(std::string("return tostring(cc.Label:createWithTTF('x', font, ") + c.size + "))"));
        // Output is captured afresh for each size, so a message from one case can't satisfy the
        // next.
        const std::string output = ::testing::internal::GetCapturedStdout();
        EXPECT_NE(std::string::npos, output.find("a TrueType font size must be 1 to 1024")) << c.size << output;
        EXPECT_NE(std::string::npos, output.find(c.named)) << c.size << output;
    }
    // A fraction inside the range is accepted, so 0.5 was refused for being below 1 and not for
    // being fractional.
    EXPECT_NE("nil", eval("return tostring(cc.Label:createWithTTF('x', font, 20.5))"));
}

TEST_F(LabelScriptTest, AFontItemReportsTheSizeItsLabelUses)
{
    // An item starts at 32 and keeps it when given -5 or 100000. Then 20 is taken, and the last
    // value asks the label itself to confirm it.
    EXPECT_EQ("32 32 32 20 20", eval("node = cc.MenuItemFont:create('Go')\n"
                                     "local sizes = {node:getFontSizeObj()}\n"
                                     "node:setFontSizeObj(-5) sizes[2] = node:getFontSizeObj()\n"
                                     "node:setFontSizeObj(100000) sizes[3] = node:getFontSizeObj()\n"
                                     "node:setFontSizeObj(20) sizes[4] = node:getFontSizeObj()\n"
                                     "sizes[5] = node:getLabel():getSystemFontSize()\n"
                                     "return table.concat(sizes, ' ')"));
    // The class-wide setter differs from the item's: after -5 a new item reports 12, not the
    // previous size. The script saves that result before restoring 32, because the setting would
    // carry over to items made later.
    EXPECT_EQ("12", eval("cc.MenuItemFont:setFontSize(-5)\n"
                         "local size = cc.MenuItemFont:create('Go'):getFontSizeObj()\n"
                         "cc.MenuItemFont:setFontSize(32) return size"));
}

} // namespace
} // namespace tesmo::test
