// Scripts make and change labels through "cc.Label".

#include "core/PoolManager.h"
#include "core/Scene.h"
#include "platform/FileUtils.h"
#include "scripting/ScriptedFileFolder.h"
#include "sprites-text-menus/FontFNT.h"
#include "sprites-text-menus/Label.h"

#include <gtest/gtest.h>

#include <string>

namespace tesmo::test
{
namespace
{

// Checks from Lua how labels are created, changed and read back, including forms that fail. Each
// test hands a snippet to eval and compares the text it returns, so numbers, booleans and nil are
// turned into strings inside the snippet. State that must outlast one snippet lives in Lua
// globals, such as the font path the fixture sets, because a snippet's locals end with it. The
// fixture also writes a small bitmap font, and empties the bitmap font cache before the base class
// tears down.
class LabelBindingsTest : public ScriptedFileFolder
{
protected:
    void SetUp() override
    {
        ScriptedFileFolder::SetUp();
        writePng("boxes.png", 32, 32);
        // The font knows three characters: 49 and 50, the digits 1 and 2, and 32, the space. Their
        // 10 by 10 cells start at (0,0), (12,0) and (0,12), so all lie inside the 32 by 32 page
        // written above, whose name must match the page line.
        writeFile("boxes.fnt", "info face=\"Boxes\" size=10\ncommon lineHeight=12 base=10 scaleW=32 scaleH=32 pages=1\n"
                               "page id=0 file=\"boxes.png\"\nchars count=3\n"
                               "char id=49 x=0 y=0 width=10 height=10 xoffset=0 yoffset=1 xadvance=10 page=0\n"
                               "char id=50 x=12 y=0 width=10 height=10 xoffset=0 yoffset=1 xadvance=10 page=0\n"
                               "char id=32 x=0 y=12 width=10 height=10 xoffset=0 yoffset=1 xadvance=10 page=0\n");
        // The path is pasted between single quotes, so it must hold no quote or backslash that Lua
        // would interpret.
        run(std::string("font = '") + kFontFile + "'");
    }

    void TearDown() override
    {
        // The cache is reached through a static call and is not owned by the fixture, so fonts
        // parsed here would otherwise stay for the next test.
        FontFNT::purgeCachedData();
        ScriptedFileFolder::TearDown();
    }
};

TEST_F(LabelBindingsTest, CreateWithTTFTakesAFontFileWithAColonOrAConfigurationTable)
{
    EXPECT_EQ("cc.Label", eval("return tolua.type(cc.Label:createWithTTF('t', font, 24))"));
    // Called with a dot, 't' lands where the class belongs, and the call returns no value at all.
    // The second call has extra parentheses because they turn zero results into one nil; tostring
    // given no argument would raise an error.
    EXPECT_EQ("0 nil", eval("return select('#', cc.Label.createWithTTF('t', font, 24)) .. ' ' .. "
                            "tostring((cc.Label.createWithTTF('t', font, 24)))"));
    EXPECT_EQ("nil", eval("return tostring(cc.Label:createWithTTF('t', 'missing.ttf', 24))"));
    // The table form defaults to horizontal alignment 1, unlike the system font and bitmap font
    // creators, which default to 0.
    EXPECT_EQ("1 24 0", eval("local l = cc.Label:createWithTTF({fontFilePath = font, fontSize = 24}, 'two words') "
                             "local c = l:getTTFConfig() "
                             "return l:getHorizontalAlignment() .. ' ' .. c.fontSize .. ' ' .. c.outlineSize"));
    // A table without fontSize yields nil, not a label of some default size.
    EXPECT_EQ("nil", eval("return tostring(cc.Label:createWithTTF({fontFilePath = font}, 'no size'))"));
    // After the dimensions comes the horizontal alignment, then the vertical one: the 2 is read
    // back, the 1 is not.
    EXPECT_EQ("2 30", eval("local l = cc.Label:createWithTTF('t', font, 30, {width = 100, height = 40}, 2, 1) "
                           "return l:getHorizontalAlignment() .. ' ' .. l:getTTFConfig().fontSize"));
}

TEST_F(LabelBindingsTest, EffectsAndSettersTakeTheirDefaults)
{
    // The added 2 tells the cases apart: an untouched outline size of 0 gives "2", while a stored
    // -1 would give "1".
    EXPECT_EQ("2", eval("local l = cc.Label:createWithTTF('t', font, 24) "
                        "l:enableOutline({r = 255, g = 0, b = 0, a = 255}) "
                        "return tostring(l:getTTFConfig().outlineSize + 2)"))
        << "one argument passes -1: only the colour changes";
    EXPECT_EQ("ok", eval("local l = cc.Label:createWithTTF('t', font, 24) "
                         "l:enableShadow() l:enableShadow({r = 1, g = 2, b = 3, a = 4}) "
                         "l:enableShadow({r = 1, g = 2, b = 3, a = 4}, {width = 3, height = 3}) return 'ok'"));
    // A number is taken as its text, while the boolean leaves the earlier "12" in place.
    EXPECT_EQ("12 1", eval("local l = cc.Label:createWithSystemFont('x', 'DejaVu Sans', 20) "
                           "l:setString(12) l:setString(true) l:getContentSize() "
                           "return l:getString() .. ' ' .. l:getStringNumLines()"));
    // With one argument only the horizontal alignment changes; the vertical one stays 0.
    EXPECT_EQ("1 0", eval("local l = cc.Label:create() l:setAlignment(1) "
                          "return l:getTextAlignment() .. ' ' .. l:getVerticalAlignment()"));
    // Setting the dimensions sets the maximum line width as well, here to 40.
    EXPECT_EQ("40 30 40", eval("local l = cc.Label:create() l:setDimensions(40, 30) "
                               "return l:getWidth() .. ' ' .. l:getHeight() .. ' ' .. l:getMaxLineWidth()"));
}

TEST_F(LabelBindingsTest, ShortCreatorFormsFillTheirDefaults)
{
    EXPECT_EQ("0 0 0 0 20", eval("local l = cc.Label:createWithSystemFont('x', 'DejaVu Sans', 20) "
                                 "local d = l:getDimensions() "
                                 "return l:getHorizontalAlignment() .. ' ' .. l:getVerticalAlignment() .. ' ' .. "
                                 "d.width .. ' ' .. d.height .. ' ' .. l:getSystemFontSize()"));
    EXPECT_EQ("0 0 12", eval("local l = cc.Label:createWithBMFont('boxes.fnt', '12') "
                             "return l:getHorizontalAlignment() .. ' ' .. l:getMaxLineWidth() .. ' ' .. l:getString()"));
    EXPECT_EQ("boxes.fnt", eval("return cc.Label:createWithBMFont('boxes.fnt', '1'):getBMFontFilePath()"));
}

TEST_F(LabelBindingsTest, EachCharMapFormIsReachedAndOtherHandlesDoNothing)
{
    // At 10 by 10 a cell, the image holds ten cells, which counted from code 48 stand for the
    // digits 0 to 9.
    writePng("cells.png", 100, 10);
    EXPECT_EQ("true true",
              eval("local l = cc.Label:create() "
                   "local t = cc.Director:getInstance():getTextureCache():addImage('cells.png') "
                   "return tostring(l:setCharMap(t, 10, 10, 48)) .. ' ' .. tostring(l:setCharMap('cells.png', 10, 10, 48))"));
    EXPECT_EQ("false", eval("return tostring(cc.Label:create():setCharMap('missing.plist'))"));
    // An object that is neither a texture nor a file name gives no result at all, whereas a file
    // that cannot be loaded gives false.
    EXPECT_EQ("0", eval("local l = cc.Label:create() "
                        "return select('#', l:setCharMap(cc.Sprite:create(), 10, 10, 48))"));
    EXPECT_EQ("cc.Label cc.Label", eval("local t = cc.Director:getInstance():getTextureCache():addImage('cells.png') "
                                        "return tolua.type(cc.Label:createWithCharMap(t, 10, 10, 48)) .. ' ' .. "
                                        "tolua.type(cc.Label:createWithCharMap('cells.png', 10, 10, 48))"));
}

TEST_F(LabelBindingsTest, LettersAreSpritesAndTheAtlasHasNoLuaForm)
{
    // Asking twice for the same letter must give the same Lua object, and index 5 lies beyond the
    // two letters of '12'.
    EXPECT_EQ("cc.Sprite true nil", eval("local l = cc.Label:createWithBMFont('boxes.fnt', '12') "
                                         "local a = l:getLetter(1) "
                                         "return tolua.type(a) .. ' ' .. tostring(a == l:getLetter(1)) .. ' ' .. "
                                         "tostring(l:getLetter(5))"));
    EXPECT_EQ("nil", eval("return tostring(cc.Label:createWithBMFont('boxes.fnt', '12'):getFontAtlas())"));
}

TEST_F(LabelBindingsTest, TheClassHoldsItsFunctions)
{
    const char* names[] = {"isClipMarginEnabled", "enableShadow", "setDimensions", "getString", "getHeight",
                           "disableEffect", "setTTFConfig", "getTextColor", "setWidth", "getMaxLineWidth",
                           "getHorizontalAlignment", "setClipMarginEnabled", "setString", "setSystemFontName",
                           "setBMFontFilePath", "getFontAtlas", "setLineHeight", "setSystemFontSize", "updateContent",
                           "getStringLength", "setLineBreakWithoutSpace", "getStringNumLines", "enableOutline",
                           "getAdditionalKerning", "setCharMap", "getDimensions", "setMaxLineWidth",
                           "getSystemFontName", "setVerticalAlignment", "getLineHeight", "getTTFConfig",
                           "getVerticalAlignment", "setTextColor", "setHeight", "getWidth", "enableGlow", "getLetter",
                           "setAdditionalKerning", "getSystemFontSize", "getTextAlignment", "getBMFontFilePath",
                           "setHorizontalAlignment", "setAlignment", "createWithBMFont", "create", "createWithCharMap",
                           "createWithSystemFont", "createWithTTF"};
    std::string missing;
    // rawget skips the metatables, so a function merely inherited from a base class counts as
    // missing. Names are gathered first so that one failure lists them all.
    for (const char* name : names)
        if (eval(std::string("return type(rawget(cc.Label, '") + name + "'))") != "function")
            missing += std::string(name) + " ";
    EXPECT_EQ(missing, "");
}

TEST_F(LabelBindingsTest, APurgeListenerMayDropOneLabelAndMakeAnother)
{
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    pass();
    pass();
    // The text has no spaces, so it wraps at 600 only because breaking without spaces is switched
    // on. The labels are globals so that later snippets can see them, and the check on big lets
    // the listener run more than once.
    run("local scene = cc.Director:getInstance():getRunningScene() "
        "big = cc.Label:createWithTTF('ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz', font, 90) "
        "big:setMaxLineWidth(600) big:setLineBreakWithoutSpace(true) scene:addChild(big) big:getContentSize() "
        "local listener = cc.EventListenerCustom:create('__cc_FontAtlasPurgeTextures', function() "
        "  if big then big:removeFromParent() big = nil end "
        "  other = cc.Label:createWithTTF('new', font, 31) other:enableOutline({r = 255, g = 0, b = 0, a = 255}, 2) "
        "  scene:addChild(other) "
        "end) "
        "cc.Director:getInstance():getEventDispatcher():addEventListenerWithFixedPriority(listener, 1)");
    pass();
    // Makes sure the big label really wrapped before the purge; otherwise the rest would not
    // exercise a label of several lines.
    ASSERT_EQ("2", eval("return tostring(big:getStringNumLines() > 1 and 2 or 1)"));
    // The listener changes the scene in response to this purge, and the passes after it must cope
    // with one label gone and another added.
    FontAtlasCache::purgeCachedData();
    pass();
    pass();
    EXPECT_EQ("nil cc.Label", eval("return tostring(big) .. ' ' .. tolua.type(other)"));
}

} // namespace
} // namespace tesmo::test
