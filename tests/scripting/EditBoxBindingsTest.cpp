// The edit box from scripts: its generated forms, its one handler and handlers that remove the box.

#include "scripting/BindingTestSupport.h"

#include "core/Scene.h"
#include "extensions/EditBox.h"
#include "platform/EditBoxTextFieldRegistry.h"
#include "platform/ios/EditBoxImplIOS.h"
#include "platform/linux/EditBoxTextField.h"

#include <gtest/gtest.h>

#include <string>
#include <tolua++.h>

namespace tesmo::test
{
namespace
{

// Scripts store their box in the Lua global `b`; the C++ side then picks up that same box, reads
// what it forwarded to its platform implementation, or types into the field that is being edited.
class EditBoxBindingsTest : public BindingTest
{
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        // `box` passes a nil from create straight back without adding it to the scene. `scene` is
        // left global so that later scripts can reach the box through its children.
        run(kScriptLogPrelude + "scene = cc.Scene:create() cc.Director:getInstance():runWithScene(scene) "
            "function box(...) local b = cc.EditBox:create({width = 200, height = 40}, ...) "
            "  if b then scene:addChild(b) end return b end");
    }

    void TearDown() override
    {
        // The active field is reached through static calls, so it outlasts a single test. Clearing
        // it keeps a field left open here from being found by the next test.
        EditBoxTextFieldRegistry::setActiveField(nullptr);
        BindingTest::TearDown();
    }

    // The box in the script's global `b`.
    extension::EditBox* globalBox()
    {
        lua_getglobal(L, "b");
        // The userdata is taken as a Ref first, and the dynamic_cast then gives null for an object
        // of another class. Callers must check for null.
        auto* box = dynamic_cast<extension::EditBox*>(static_cast<Ref*>(tolua_tousertype(L, -1, nullptr)));
        lua_pop(L, 1);
        return box;
    }

    static const std::vector<std::string>& forwarded(extension::EditBox* box)
    {
        // The cast is unchecked: the box must not be null and its implementation must be the iOS
        // one.
        return static_cast<extension::EditBoxImplIOS*>(box->getEditBoxImpl())->getRecordedCalls();
    }

    static void type(const std::string& text)
    {
        // A failed ASSERT leaves just this function, so the calling test goes on without the text
        // having been typed.
        EditBoxTextField* field = EditBoxTextFieldRegistry::findActiveField();
        ASSERT_NE(field, nullptr);
        field->insertText(text);
    }
};

TEST_F(EditBoxBindingsTest, CreateTakesOneToThreeSpritesAndNeedsTheNormalOne)
{
    // The normal sprite must be a real one: nil (d) and a number (e) both make create return nil,
    // while a nil second sprite (b, c) is accepted.
    EXPECT_EQ("cc.EditBox cc.EditBox cc.EditBox nil nil",
              eval("local s = cc.Scale9Sprite:create() "
                   "local a = cc.EditBox:create({width = 10, height = 10}, s) "
                   "local b = cc.EditBox:create({width = 10, height = 10}, cc.Scale9Sprite:create(), nil) "
                   "local c = cc.EditBox:create({width = 10, height = 10}, cc.Scale9Sprite:create(), nil, "
                   "  cc.Scale9Sprite:create()) "
                   "local d = cc.EditBox:create({width = 10, height = 10}, nil) "
                   "local e = cc.EditBox:create({width = 10, height = 10}, 5) "
                   "return tolua.type(a) .. ' ' .. tolua.type(b) .. ' ' .. tolua.type(c) .. ' ' .. "
                   "tostring(d) .. ' ' .. tostring(e)"));
}

TEST_F(EditBoxBindingsTest, StringsNumbersAndBadFormsReachTheBoxAsConverted)
{
    run("b = box(cc.Scale9Sprite:create()) b:setText(12) b:setPlaceHolder('name') "
        "b:setFont('Mono', 'big') b:setFont('Mono', 14) b:setMaxLength(3) b:setInputMode(1) "
        "b:setReturnType(2) "
        "b:setFontColor({r = 1, g = 2, b = 3})");
    extension::EditBox* box = globalBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ("12 name 3",
              eval("return b:getText() .. ' ' .. b:getPlaceHolder() .. ' ' .. b:getMaxLength()"));
    std::vector<std::string> fonts;
    // The trailing space in the prefix keeps out longer names that begin the same way, such as
    // setFontColor.
    for (const std::string& call : forwarded(box))
        if (call.rfind("setFont ", 0) == 0)
            fonts.push_back(call);
    EXPECT_EQ(std::vector<std::string>{"setFont Mono 14"},
              std::vector<std::string>(fonts.end() - 1, fonts.end()));
    EXPECT_EQ(2u, fonts.size()) << "the label's own font, then Mono: the bad form forwarded nothing";
    // This box comes from new, not create, so it was given no size or sprite. Setting its text
    // must do no harm, and the text reads back empty.
    EXPECT_EQ("", eval("local n = cc.EditBox:new() n:setText('kept') n:setMaxLength(2) "
                       "return n:getText()"));
}

TEST_F(EditBoxBindingsTest, HandlersGetEveryEventWithTheBoxAsAnEditBox)
{
    // Registering with no argument or with a number must leave the first function in place, or the
    // log below would be empty.
    run("b = box(cc.Scale9Sprite:create()) "
        "b:registerScriptEditBoxHandler(function(name, sender) note(name .. ':' .. tolua.type(sender) .. ':' "
        ".. "
        "  tostring(sender == b)) end) "
        "b:registerScriptEditBoxHandler() b:registerScriptEditBoxHandler(5) "
        "b:sendActionsForControlEvents(32)");
    // The event sent above gives "began", the letter gives "changed", and the newline gives
    // "ended" and then "return".
    type("x");
    type("\n");
    EXPECT_EQ("began:cc.EditBox:true changed:cc.EditBox:true ended:cc.EditBox:true return:cc.EditBox:true",
              eval("return logged()"));
    // The log is emptied first, so whatever shows up afterwards would come from the handler just
    // unregistered. type still needs an active field, so editing does begin and the silence is the
    // handler's.
    run("log = {} b:unregisterScriptEditBoxHandler() b:sendActionsForControlEvents(32)");
    type("\n");
    EXPECT_EQ("", eval("return logged()"));
}

TEST_F(EditBoxBindingsTest, AReturnHandlerRemovingItsBoxRunsClean)
{
    // Setting `b` to nil inside the handler drops the script's own reference while the box is
    // still delivering its last event.
    run("b = box(cc.Scale9Sprite:create()) "
        "b:registerScriptEditBoxHandler(function(name, sender) note(name) "
        "  if name == 'return' then sender:removeFromParent() b = nil end end)");
    director->mainLoop(); // the scene holds the only reference now
    run("collectgarbage() scene:getChildren()[1]:sendActionsForControlEvents(32)");
    type("\n");
    // No "changed" appears because nothing but the newline was typed.
    EXPECT_EQ("began ended return", eval("return logged()"));
    EXPECT_EQ(nullptr, EditBoxTextFieldRegistry::findActiveField());
    EXPECT_EQ("0", eval("return #scene:getChildren()"));
    // One more frame has to run after the box has left the scene.
    director->mainLoop();
}

} // namespace
} // namespace tesmo::test
