// Scripts make buttons, check boxes and image views through module "ccui", and hear a check
// box's selection through the hand-written listener.

#include "scripting/ImageFolderBindingTest.h"
#include "support/ViewDriving.h"

#include <gtest/gtest.h>

#include <string>

namespace tesmo::test
{
namespace
{

// Checks the ccui widget bindings from the script's side: each test runs Lua code in the fixture's
// state and compares the text it returns. SetUp writes five pictures and defines three Lua globals
// that the tests share, so it has to run before a script uses a picture name, note, logged or
// sizeText. The creation tests read sizes and types straight from a new widget. The two listener
// tests instead put a widget into a running scene, let frames pass, tap at the widget's position
// and read back what the listener noted.
class ButtonBindingsTest : public ImageFolderBindingTest
{
protected:
    ButtonBindingsTest() : ImageFolderBindingTest("button-bindings-", true) {}

    void SetUp() override
    {
        ImageFolderBindingTest::SetUp();
        // The sides differ, so an expected "30 24" also shows that width and height are not
        // swapped.
        for (const char* name : {"a.png", "b.png", "c.png", "d.png", "e.png"})
            writeWhitePng(name, 30, 24);
        // note turns its entry into text first, because table.concat raises an error on booleans
        // and nil; logged joins the entries with one space, which is the form the expected strings
        // use.
        run("log = {} function note(entry) log[#log + 1] = tostring(entry) end "
            "function logged() return table.concat(log, ' ') end "
            "function sizeText(s) return s.width .. ' ' .. s.height end");
    }

    void TearDown() override
    {
        // Touches are lifted before the base class tears down, in the reverse order of SetUp.
        liftTouches(0, 9);
        ImageFolderBindingTest::TearDown();
    }

    // Begin and end carry the same point and the same last argument, so they count as one touch
    // that does not move.
    void tapAt(float x, float y)
    {
        sendTouchAt(view, &GLViewProtocol::handleTouchesBegin, x, y, 5);
        sendTouchAt(view, &GLViewProtocol::handleTouchesEnd, x, y, 5);
    }
};

TEST_F(ButtonBindingsTest, ButtonCreateFillsMissingNamesAndTypeAndClonesKeepTheirType)
{
    // Empty names and type 0 must give the same button as leaving these arguments out.
    EXPECT_EQ("30 24 true | 30 24 true",
              eval("local function describe(b) return sizeText(b:getContentSize()) .. ' ' .. "
                   "tostring(b:isTouchEnabled()) end "
                   "return describe(ccui.Button:create('a.png')) .. ' | ' .. "
                   "describe(ccui.Button:create('a.png', '', '', 0))"));
    // Without a picture there is nothing to take a size from.
    EXPECT_EQ("0 0", eval("return sizeText(ccui.Button:create():getContentSize())"));
    EXPECT_EQ("ccui.Button", eval("return tolua.type(ccui.Button:create('a.png'):clone())"));
    // The size 12.7 reads back as 12, so the fraction is dropped and not rounded to 13. The first
    // two words are the defaults of a button that was given no title font.
    EXPECT_EQ("Thonburi 10 12", eval("local b = ccui.Button:create() local before = b:getTitleFontName() .. ' ' .. "
                                     "b:getTitleFontSize() b:setTitleFontSize(12.7) "
                                     "return before .. ' ' .. b:getTitleFontSize()"));
    // A rejected type loads nothing, although the name converted.
    EXPECT_EQ("0 0", eval("local b = ccui.Button:create() b:loadTextureNormal('a.png', 'x') "
                          "return sizeText(b:getContentSize())"));
    // The third name may be left out.
    EXPECT_EQ("30 24", eval("local b = ccui.Button:create() b:loadTextures('a.png', 'b.png') "
                            "return sizeText(b:getContentSize())"));
}

TEST_F(ButtonBindingsTest, CheckBoxCreateHasOnlyTheEmptyFiveAndSixArgumentForms)
{
    // select('#', ...) counts results: 0 means that the call returned nothing at all, where a
    // returned nil would count as 1. An error raised by the call would show as "error: ..."
    // instead.
    EXPECT_EQ("0 0", eval("return select('#', ccui.CheckBox:create('a.png', 'b.png', 'c.png')) .. ' ' .. "
                          "select('#', ccui.CheckBox:create('a.png', 'b.png', 'c.png', 'd.png'))"));
    EXPECT_EQ("ccui.CheckBox 30 24 false",
              eval("local box = ccui.CheckBox:create('a.png', 'b.png', 'c.png', 'd.png', 'e.png') "
                   "return tolua.type(box) .. ' ' .. sizeText(box:getContentSize()) .. ' ' .. "
                   "tostring(box:getSelectedState())"));
    EXPECT_EQ("ccui.CheckBox", eval("return tolua.type(ccui.CheckBox:create('a.png', 'b.png', 'c.png', 'd.png', "
                                    "'e.png', 0))"));
}

TEST_F(ButtonBindingsTest, CreateInstanceGivesAnInitialisedWidgetOfEachClass)
{
    EXPECT_EQ("ccui.Button ccui.CheckBox ccui.ImageView",
              eval("return tolua.type(ccui.Button:createInstance()) .. ' ' .. "
                   "tolua.type(ccui.CheckBox:createInstance()) .. ' ' .. "
                   "tolua.type(ccui.ImageView:createInstance())"));
    // An image view takes its picture's size, and it reports that it ignores the size set for its
    // content.
    EXPECT_EQ("30 24 true", eval("local view = ccui.ImageView:create('a.png') "
                                 "return sizeText(view:getContentSize()) .. ' ' .. "
                                 "tostring(view:isIgnoreContentAdaptWithSize())"));
    // A surplus argument makes the call return no value, not even nil.
    EXPECT_EQ("0", eval("return select('#', ccui.ImageView:create():getCapInsets(1))"));
}

TEST_F(ButtonBindingsTest, ACheckBoxFunctionGetsZeroThenOneOnTwoTaps)
{
    // The box is a global so that the listener can compare its sender with the object the script
    // itself holds.
    run("scene = cc.Scene:create() cc.Director:getInstance():runWithScene(scene) "
        "box = ccui.CheckBox:create('a.png', 'b.png', 'c.png', 'd.png', 'e.png') "
        "box:setPosition({x = 100, y = 100}) scene:addChild(box) "
        "box:addEventListener(function(sender, code) note(tolua.type(sender) .. ':' .. "
        "tostring(sender == box) .. ':' .. code) end)");
    // Frames pass before the first tap so that the new scene is running and the box can be hit.
    pass();
    pass();
    tapAt(100, 100);
    tapAt(100, 100);
    // Code 0 comes from the tap that selects the box and 1 from the one that clears it again.
    EXPECT_EQ("ccui.CheckBox:true:0 ccui.CheckBox:true:1", eval("return logged()"));
}

TEST_F(ButtonBindingsTest, AButtonsTouchFunctionGetsTheButtonTypedAsAButton)
{
    run("scene = cc.Scene:create() cc.Director:getInstance():runWithScene(scene) "
        "button = ccui.Button:create('a.png') button:setPosition({x = 200, y = 200}) scene:addChild(button) "
        "button:addTouchEventListener(function(sender, phase) note(tolua.type(sender) .. ':' .. phase) end)");
    pass();
    pass();
    tapAt(200, 200);
    // Phase 0 is the begin and 2 the end; no 1 lies between them because the tap sends no move.
    EXPECT_EQ("ccui.Button:0 ccui.Button:2", eval("return logged()"));
}

} // namespace
} // namespace tesmo::test
