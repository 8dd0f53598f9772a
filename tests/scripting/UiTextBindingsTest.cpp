// The "ccui" text widgets and the text field's hand-written event function, through the real Lua
// stack.

#include "scripting/ScriptTouchFixtures.h"

#include "core/IMEDispatcher.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "sprites-text-menus/Label.h"
#include "ui/Text.h"
#include "ui/TextField.h"

#include <gtest/gtest.h>

#include <string>

namespace tesmo::test
{
namespace
{

// Builds and changes text widgets from scripts, then reads the outcome as strings from eval or,
// through globalObject, on the C++ object behind a script global. The last test goes the other way
// and hands a C++ field to a script. Text field events are only marked when they happen and are
// delivered by a later update, so the tests step the director, or call update themselves, before
// they count calls.
class UiTextBindingsTest : public LoggingBindingTest
{
protected:
    template<class T>
    T* globalObject(const char* global, const char* type)
    {
        // The value is pushed here and popped below, which leaves the stack as it was. The
        // returned pointer holds no reference, so the script must keep the object retained while
        // the test uses it.
        lua_getglobal(L, global);
        // Starting from null lets the caller detect a global that did not convert.
        T* object = nullptr;
        luaval_to_object(L, -1, type, &object);
        lua_pop(L, 1);
        return object;
    }
};

TEST_F(UiTextBindingsTest, ATextTakesItsSizeAndItsEffectsFillInWhatTheScriptLeavesOut)
{
    // The retain keeps the text, and with it the raw text and label pointers below, valid across
    // the later run calls.
    run("text = ccui.Text:create('hi', 'Arial', 20) text:retain()");
    EXPECT_EQ("20 0 hi Arial", eval("return text:getFontSize() .. ' ' .. text:getType() .. ' ' .. "
                                    "text:getString() .. ' ' .. text:getFontName()"));
    auto* text = globalObject<ui::Text>("text", "ccui.Text");
    ASSERT_NE(text, nullptr);
    auto* label = static_cast<Label*>(text->getVirtualRenderer());

    // With no arguments the shadow is black and offset by (2, -2).
    run("text:enableShadow()");
    EXPECT_TRUE(label->isShadowEnabled());
    EXPECT_EQ(label->getShadowOffset(), Size(2, -2));
    EXPECT_EQ(label->getShadowColor(), Color4B::BLACK);
    // A colour alone replaces just the colour; the offset is filled in again as (2, -2).
    run("text:enableShadow({r = 10, g = 20, b = 30, a = 255})");
    EXPECT_EQ(label->getShadowOffset(), Size(2, -2));
    EXPECT_EQ(label->getShadowColor(), Color4B(10, 20, 30, 255));

    // An outline given only a colour gets a size of 1.
    run("text:enableOutline({r = 255, g = 0, b = 0, a = 255})");
    EXPECT_EQ(label->getOutlineSize(), 1);
    EXPECT_EQ(label->getCurrentEffect(), LabelEffectKind::OUTLINE);

    // select('#') counts the returned values, so 0 means that nothing came back, which a nil
    // result would not give.
    EXPECT_EQ("0 0", eval("return select('#', ccui.Text:create('a', 'b')) .. ' ' .. "
                          "select('#', ccui.Text:create('a', 'b', 'c'))"));
    EXPECT_EQ("ccui.Text ccui.TextAtlas ccui.TextBMFont ccui.TextField",
              eval("return tolua.type(ccui.Text:createInstance()) .. ' ' .. "
                   "tolua.type(ccui.TextAtlas:createInstance()) .. ' ' .. "
                   "tolua.type(ccui.TextBMFont:createInstance()) .. ' ' .. tolua.type(ccui.TextField:createInstance())"));
    run("text:release()");
}

TEST_F(UiTextBindingsTest, ATextFieldFormThatDoesNotConvertReturnsNothing)
{
    EXPECT_EQ("0 0 1", eval("local field = ccui.TextField:create() return select('#', "
                            "ccui.TextField:create('a', 'b')) .. ' ' .. select('#', field:hitTest('x')) .. ' ' .. "
                            "select('#', field:hitTest({x = 1, y = 1}))"));
    // The limit is set before the text, so the six letters of 'secret' are cut to three.
    EXPECT_EQ("# 3 3", eval("local field = ccui.TextField:create() field:setPasswordStyleText('#') "
                            "field:setPasswordEnabled(true) field:setMaxLengthEnabled(true) field:setMaxLength(3) "
                            "field:setText('secret') return field:getPasswordStyleText() .. ' ' .. "
                            "field:getStringValue():len() .. ' ' .. field:getStringLength()"));
}

TEST_F(UiTextBindingsTest, BitmapAndCharMapTextsKeepTheirTexts)
{
    EXPECT_EQ("held 4", eval("local t = ccui.TextBMFont:create('held', '') return t:getString() .. ' ' .. "
                             "ccui.TextAtlas:create('1234', 'none.png', 10, 10, '0'):getString():len()"));
}

TEST_F(UiTextBindingsTest, ATextFieldFunctionGetsItsCodesAFrameLater)
{
    run("scene = cc.Scene:create() cc.Director:getInstance():runWithScene(scene) "
        "field = ccui.TextField:create('name', 'Arial', 20) scene:addChild(field) "
        "field:addEventListener(function(sender, code) note(tostring(sender == field) .. ':' .. code) end)");
    director->mainLoop();
    director->mainLoop();
    EXPECT_EQ("name Arial 20", eval("return field:getPlaceHolder() .. ' ' .. field:getFontName() .. ' ' .. "
                                    "field:getFontSize()"));
    run("field:attachWithIME()");
    // The 2 is the length of "ab" in bytes. The text reaches the field because attachWithIME has
    // just made it the receiver.
    IMEDispatcher::sharedDispatcher()->dispatchInsertText("ab", 2);
    IMEDispatcher::sharedDispatcher()->dispatchDeleteBackward();
    // Attaching, inserting and deleting have all happened by now, yet the function has heard
    // nothing until the next pass of the loop.
    EXPECT_EQ("", eval("return logged()"));
    director->mainLoop();
    // One pass delivers all three codes: 0 for attaching, 2 for the insert and 3 for the delete.
    EXPECT_EQ("true:0 true:2 true:3", eval("return logged()"));
    EXPECT_EQ("a", eval("return field:getStringValue()"));
    run("field:didNotSelectSelf()");
    director->mainLoop();
    // The log was not cleared, so the detach code 1 is appended to the earlier three.
    EXPECT_EQ("true:0 true:2 true:3 true:1", eval("return logged()"));
    run("scene:removeAllChildren()");
}

TEST_F(UiTextBindingsTest, AValueThatIsNoFunctionLeavesACallbackThatCallsNothing)
{
    auto* field = ui::TextField::create();
    field->retain();
    int calls = 0;
    // This counter is the callback that the script's call has to displace; if it stayed attached,
    // calls would rise to 1.
    field->addEventListener([&calls](Ref*, ui::TextField::EventType) { ++calls; });
    object_to_luaval(L, "ccui.TextField", field);
    lua_setglobal(L, "plain");
    run("plain:addEventListener(42)");
    // Marks an insert as pending without any typing, and the update below handles it as a frame
    // would.
    field->setInsertText(true);
    field->update(0);
    EXPECT_EQ(calls, 0);
    // The cleared flag shows that update did handle the insert, so a count of 0 means that nothing
    // was called, not that nothing was pending.
    EXPECT_FALSE(field->getInsertText());
    field->release();
}

} // namespace
} // namespace tesmo::test
