// The hand-written functions added to the generated classes: sizes and points as two numbers or
// a table, variadic creators, blend functions and uniform arrays given as numbers and tables,
// and the cc.utils table.

#include "scripting/BindingTestSupport.h"

#include "core/LayerColor.h"
#include "scripting/lua-bindings/manual/ExtensionScriptObjects.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/ScriptHandlerMgr.h"

#include <gtest/gtest.h>
#include <tolua++.h>

#include <functional>
#include <string>

namespace tesmo::test
{
namespace
{

// Scripts run against the bindings, and each test reads back either the text a script returns or
// the C++ state it leaves. Three tests are tables that pair a call having its own argument count
// with the same call given one more; they differ in how acceptance is seen: by an installed
// handler or held object, by a non-nil answer, or by the number of function references in the
// registry. The others cover argument forms and input to be turned down. Globals set by one `run`
// are there for the next `run` or `eval` of the same test.
class ManualAdditionsBindingsTest : public BindingTest
{
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        // `count` separates a call that returned nothing from one that returned nil: select('#',
        // ...) gives 0 for the first and 1 for the second, where a comparison with nil would treat
        // both alike.
        run("function count(...) return select('#', ...) end");
    }
};

// Each hand-written function that installs or removes what a script gives an object acts when called
// with exactly its arguments and ignores a call with one more. `make` leaves the object in the global
// `o`; `took` tells whether the call acted on it.
TEST_F(ManualAdditionsBindingsTest, HandWrittenFunctionsActOnTheirOwnArgumentCount)
{
    using HandlerType = ScriptHandlerMgr::HandlerType;
    using Slot = ExtensionScriptObjects::Slot;
    // Builds a check that a handler of this type is installed; handler 0 stands for none. The type
    // is captured by value because the returned function lives on in the row after this call has
    // ended.
    auto has = [](HandlerType type)
    { return [type](const void* o) { return ScriptHandlerMgr::getInstance()->getObjectHandler(o, type) != 0; }; };
    // The reverse check, for rows that unregister. Their `make` installs the handler first, so an
    // accepted call shows as the handler gone and a refused one as the handler still there.
    auto lacks = [](HandlerType type)
    { return [type](const void* o) { return ScriptHandlerMgr::getInstance()->getObjectHandler(o, type) == 0; }; };
    // Delegates and data sources are not script functions, so no handler number exists for them;
    // they are found as an object held in one of the script object's slots.
    auto holds = [](Slot slot) { return [slot](const void* o) { return ExtensionScriptObjects::held(o, slot) != nullptr; }; };
    // Where a call passes a number after f, the check names the handler type that number selects,
    // such as 8 with TableViewNumberOfCells or 38 with EventKeyboardPressed, so the two must be
    // changed together. The rows whose call is itself a creator set `o` to nil in `make`, so that
    // no object of an earlier step can stand in for a refused one.
    const struct
    {
        const char* make;
        const char* call;
        const char* tooMany;
        std::function<bool(const void*)> took;
    } rows[] = {
        {"o = cc.Node:create()", "o:registerScriptHandler(f)", "o:registerScriptHandler(f, 0)", has(HandlerType::Node)},
        {"o = cc.Node:create() o:registerScriptHandler(f)", "o:unregisterScriptHandler()",
         "o:unregisterScriptHandler(0)", lacks(HandlerType::Node)},
        {"o = cc.Layer:create()", "o:registerScriptTouchHandler(f, false, 0, true)",
         "o:registerScriptTouchHandler(f, false, 0, true, 0)", has(HandlerType::LayerTouches)},
        {"o = cc.Layer:create() o:registerScriptTouchHandler(f)", "o:unregisterScriptTouchHandler()",
         "o:unregisterScriptTouchHandler(0)", lacks(HandlerType::LayerTouches)},
        {"o = cc.Layer:create()", "o:registerScriptKeypadHandler(f)", "o:registerScriptKeypadHandler(f, 0)",
         has(HandlerType::Keypad)},
        {"o = cc.Layer:create() o:registerScriptKeypadHandler(f)", "o:unregisterScriptKeypadHandler()",
         "o:unregisterScriptKeypadHandler(0)", lacks(HandlerType::Keypad)},
        {"o = cc.Layer:create()", "o:registerScriptAccelerateHandler(f)", "o:registerScriptAccelerateHandler(f, 0)",
         has(HandlerType::Accelerometer)},
        {"o = cc.Layer:create() o:registerScriptAccelerateHandler(f)", "o:unregisterScriptAccelerateHandler()",
         "o:unregisterScriptAccelerateHandler(0)", lacks(HandlerType::Accelerometer)},
        {"o = cc.MenuItemLabel:create(cc.Node:create())", "o:registerScriptTapHandler(f)",
         "o:registerScriptTapHandler(f, 0)", has(HandlerType::MenuClicked)},
        {"o = cc.MenuItemLabel:create(cc.Node:create()) o:registerScriptTapHandler(f)",
         "o:unregisterScriptTapHandler()", "o:unregisterScriptTapHandler(0)", lacks(HandlerType::MenuClicked)},
        {"o = cc.ScrollView:create()", "o:registerScriptHandler(f, 0)", "o:registerScriptHandler(f, 0, 0)",
         has(HandlerType::ScrollViewScroll)},
        {"o = cc.ScrollView:create() o:registerScriptHandler(f, 0)", "o:unregisterScriptHandler(0)",
         "o:unregisterScriptHandler(0, 0)", lacks(HandlerType::ScrollViewScroll)},
        {"o = cc.ScrollView:create()", "o:setDelegate()", "o:setDelegate(0)", holds(Slot::Delegate)},
        {"o = cc.TableView:new()", "o:registerScriptHandler(f, 8)", "o:registerScriptHandler(f, 8, 0)",
         has(HandlerType::TableViewNumberOfCells)},
        {"o = cc.TableView:new()", "o:setDelegate()", "o:setDelegate(0)", holds(Slot::Delegate)},
        {"o = cc.TableView:new()", "o:setDataSource()", "o:setDataSource(0)", holds(Slot::DataSource)},
        {"o = cc.Control:create()", "o:registerControlEventHandler(f, 1)", "o:registerControlEventHandler(f, 1, 0)",
         has(HandlerType::ControlTouchDown)},
        {"o = cc.Control:create() o:registerControlEventHandler(f, 1)", "o:unregisterControlEventHandler(1)",
         "o:unregisterControlEventHandler(1, 0)", lacks(HandlerType::ControlTouchDown)},
        {"o = cc.EventListenerKeyboard:create()", "o:registerScriptHandler(f, 38)",
         "o:registerScriptHandler(f, 38, 0)", has(HandlerType::EventKeyboardPressed)},
        {"o = cc.EventListenerFocus:create()", "o:registerScriptHandler(f)", "o:registerScriptHandler(f, 0)",
         has(HandlerType::EventFocus)},
        {"o = nil", "o = cc.EventListenerCustom:create('ping', f)", "o = cc.EventListenerCustom:create('ping', f, 0)",
         has(HandlerType::EventCustom)},
        {"o = nil", "o = cc.EventListenerAcceleration:create(f)", "o = cc.EventListenerAcceleration:create(f, 0)",
         has(HandlerType::EventAcceleration)},
    };
    // The handler does nothing because no row fires it; the checks ask just whether it was
    // installed.
    run("f = function() end");
    // Gives the C++ address behind the global `o`, or nullptr when `o` is nil, which is how a
    // refused creator shows. The value is popped before returning, so the Lua stack is as deep
    // afterwards as before, however many rows run.
    auto object = [this]
    {
        lua_getglobal(L, "o");
        void* o = lua_isnil(L, -1) ? nullptr : tolua_tousertype(L, -1, nullptr);
        lua_pop(L, 1);
        return o;
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.call);
        // `make` and the call share one chunk, so the call meets the object just made for it.
        run(std::string(row.make) + " " + row.call);
        const void* o = object();
        // A null object leaves the row's check nothing to look up, so the whole test stops here
        // instead of going on to the next row.
        ASSERT_NE(o, nullptr);
        EXPECT_TRUE(row.took(o)) << "with its own count";
        // `make` runs a second time so that what the accepted call did cannot be mistaken for the
        // work of this one. For an unregister row it also puts back the handler that the accepted
        // call took away.
        run(std::string(row.make) + " " + row.tooMany);
        o = object();
        // Null passes as well, since a creator that refuses leaves no object. For an unregister
        // row, `took` being false means that the handler survived.
        EXPECT_TRUE(o == nullptr || !row.took(o)) << "with one argument more";
    }
}

// Each hand-written function that answers a value answers with exactly its arguments and answers
// nothing to a call with one more.
TEST_F(ManualAdditionsBindingsTest, HandWrittenFunctionsAnswerOnTheirOwnArgumentCount)
{
    // The last two rows test setters, which have no answer to look at, by returning what the
    // getter says afterwards. On a new layer whose setter was refused the getter yields nil, so
    // the same nil test serves these rows too.
    const struct
    {
        const char* call;
        const char* tooMany;
    } rows[] = {
        {"cc.UserDefault:getInstance()", "cc.UserDefault:getInstance(0)"},
        {"cc.FileUtils:getInstance():getStringFromFile('missing.txt')",
         "cc.FileUtils:getInstance():getStringFromFile('missing.txt', 0)"},
        {"cc.MenuItemLabel:create(cc.Node:create())", "cc.MenuItemLabel:create(cc.Node:create(), 0)"},
        {"cc.MenuItemImage:create('a.png', 'b.png', 'c.png')", "cc.MenuItemImage:create('a.png', 'b.png', 'c.png', 0)"},
        {"cc.EventListenerFocus:create()", "cc.EventListenerFocus:create(0)"},
        {"cc.Director:getInstance():getScheduler():scheduleScriptFunc(f, 1, true)",
         "cc.Director:getInstance():getScheduler():scheduleScriptFunc(f, 1, true, 0)"},
        {"cc.OrbitCamera:create(1, 1, 0, 0, 90, 0, 0):sphericalRadius(0, 0, 0)",
         "cc.OrbitCamera:create(1, 1, 0, 0, 90, 0, 0):sphericalRadius(0, 0, 0, 0)"},
        {"cc.OrbitCamera:create(1, 1, 0, 0, 90, 0, 0):reverse()", "cc.OrbitCamera:create(1, 1, 0, 0, 90, 0, 0):reverse(0)"},
        {"ccui.LinearLayoutParameter:create():getMargin()", "ccui.LinearLayoutParameter:create():getMargin(0)"},
        {"cc.CallFunc:create(f, 1)", "cc.CallFunc:create(f, 1, 0)"},
        {"cc.BezierBy:create(1, {{x = 0, y = 0}, {x = 1, y = 1}, {x = 2, y = 0}})",
         "cc.BezierBy:create(1, {{x = 0, y = 0}, {x = 1, y = 1}, {x = 2, y = 0}}, 0)"},
        {"cc.BezierTo:create(1, {{x = 0, y = 0}, {x = 1, y = 1}, {x = 2, y = 0}})",
         "cc.BezierTo:create(1, {{x = 0, y = 0}, {x = 1, y = 1}, {x = 2, y = 0}}, 0)"},
        {"cc.CardinalSplineBy:create(1, {{x = 0, y = 0}, {x = 1, y = 1}}, 0.5)",
         "cc.CardinalSplineBy:create(1, {{x = 0, y = 0}, {x = 1, y = 1}}, 0.5, 0)"},
        {"cc.CatmullRomBy:create(1, {{x = 0, y = 0}, {x = 1, y = 1}})",
         "cc.CatmullRomBy:create(1, {{x = 0, y = 0}, {x = 1, y = 1}}, 0)"},
        {"cc.CatmullRomTo:create(1, {{x = 0, y = 0}, {x = 1, y = 1}})",
         "cc.CatmullRomTo:create(1, {{x = 0, y = 0}, {x = 1, y = 1}}, 0)"},
        {"(function() local l = cc.Layer:create() l:setTouchEnabled(true) return l:isTouchEnabled() end)()",
         "(function() local l = cc.Layer:create() l:setTouchEnabled(true, 0) return l:isTouchEnabled() end)()"},
        {"(function() local l = cc.Layer:create() l:setTouchMode(1) return l:getTouchMode() end)()",
         "(function() local l = cc.Layer:create() l:setTouchMode(1, 0) return l:getTouchMode() end)()"},
    };
    run("f = function() end");
    for (const auto& row : rows)
    {
        // Storing the result in a local turns an empty result into nil, so a call that returns
        // nothing and one that returns nil both count as no answer. An empty string or false would
        // count as an answer, which is why reading 'missing.txt' can still be expected to give
        // "true".
        EXPECT_EQ("true", eval(std::string("local v = ") + row.call + " return tostring(v ~= nil)")) << row.call;
        EXPECT_EQ("false", eval(std::string("local v = ") + row.tooMany + " return tostring(v ~= nil)")) << row.tooMany;
    }
}

// Each hand-written function that keeps a script's function keeps it when called with exactly its
// arguments and keeps nothing from a call with one more; the kept functions are the registry's
// function references. `make` leaves the object in the global `o`.
TEST_F(ManualAdditionsBindingsTest, HandWrittenFunctionsKeepAFunctionOnTheirOwnArgumentCount)
{
    // The rows carry no check of their own: acceptance is judged from the registry alone, in the
    // same way for each kind of object.
    const struct
    {
        const char* make;
        const char* call;
        const char* tooMany;
    } rows[] = {
        {"o = ccui.Button:create()", "o:addTouchEventListener(f)", "o:addTouchEventListener(f, 0)"},
        {"o = ccui.CheckBox:create()", "o:addEventListener(f)", "o:addEventListener(f, 0)"},
        {"o = ccui.Slider:create()", "o:addEventListener(f)", "o:addEventListener(f, 0)"},
        {"o = ccui.TextField:create()", "o:addEventListener(f)", "o:addEventListener(f, 0)"},
        {"o = ccui.PageView:create()", "o:addEventListener(f)", "o:addEventListener(f, 0)"},
        {"o = ccui.ScrollView:create()", "o:addEventListener(f)", "o:addEventListener(f, 0)"},
        {"o = ccui.ListView:create()", "o:addEventListener(f)", "o:addEventListener(f, 0)"},
        {"o = ccui.ListView:create()", "o:addScrollViewEventListener(f)", "o:addScrollViewEventListener(f, 0)"},
        {"o = cc.Node:create()", "o:scheduleUpdateWithPriorityLua(f, 0)", "o:scheduleUpdateWithPriorityLua(f, 0, 0)"},
        {"o = ccs.Armature:create()", "o:getAnimation():setMovementEventCallFunc(f)",
         "o:getAnimation():setMovementEventCallFunc(f, 0)"},
        {"o = ccs.Armature:create()", "o:getAnimation():setFrameEventCallFunc(f)",
         "o:getAnimation():setFrameEventCallFunc(f, 0)"},
        {"o = ccs.ActionTimeline:create()", "o:setFrameEventCallFunc(f)", "o:setFrameEventCallFunc(f, 0)"},
        {"o = cc.EditBox:create({width = 10, height = 10}, cc.Scale9Sprite:create())",
         "o:registerScriptEditBoxHandler(f)", "o:registerScriptEditBoxHandler(f, 0)"},
        {"o = cc.XMLHttpRequest:new()", "o:registerScriptHandler(f)", "o:registerScriptHandler(f, 0)"},
        {"o = cc.Director:getInstance():getConsole()", "o:addCommand({name = 'probe', help = 'h'}, f)",
         "o:addCommand({name = 'probe', help = 'h'}, f, 0)"},
        {"o = cc.CCBProxy:create()", "o:setCallback(cc.MenuItemLabel:create(cc.Node:create()), f, 1)",
         "o:setCallback(cc.MenuItemLabel:create(cc.Node:create()), f, 1, 0)"},
    };
    run("f = function() end");
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.call);
        run(row.make);
        // Counted after `make`, so that references taken while building the object are not put
        // down to the call.
        int before = functionReferenceCount(L);
        run(row.call);
        // Any growth will do; how many references one kept function takes is left open.
        EXPECT_GT(functionReferenceCount(L), before) << "with its own count";
        // Where `make` creates an object, the refused call gets a new one. On the object used
        // above, a function that replaced the earlier one could leave the count unchanged and so
        // hide that the call had been accepted.
        run(row.make);
        // The count is taken anew because remaking `o` may itself have changed it.
        before = functionReferenceCount(L);
        run(row.tooMany);
        EXPECT_EQ(functionReferenceCount(L), before) << "with one argument more";
    }
}

TEST_F(ManualAdditionsBindingsTest, SizesAndPointsComeAsTwoNumbersOrATable)
{
    run("node = cc.Node:create()");
    // Each case starts from 0x0, so a refused call reads back as "0x0" and an accepted one as its
    // own numbers. A call is taken whole or not at all: with 'a' as the width, the usable height
    // of 50 is dropped too.
    const struct
    {
        const char* call;
        const char* expected;
    } cases[] = {
        {"node:setContentSize(100, 50)", "100x50"},
        {"node:setContentSize({width = 30, height = 20})", "30x20"},
        {"node:setContentSize('a', 50)", "0x0"},
        {"node:setContentSize(1, 2, 3)", "0x0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, eval(std::string("node:setContentSize(0, 0) ") + c.call +
                                   " local s = node:getContentSize() return s.width .. 'x' .. s.height"))
            << c.call;
    // 0.25 and 0.75 have exact binary forms, so they pass through a float and back to text
    // unchanged; a value such as 0.1 would not print as it was written.
    EXPECT_EQ("0.25,0.75", eval("node:setAnchorPoint({x = 0.25, y = 0.75}) local p = node:getAnchorPoint() "
                                "return p.x .. ',' .. p.y"));
    // Differs from the point set above in both coordinates, so a refused call would be seen as
    // "0.25,0.75".
    EXPECT_EQ("1,0",
              eval("node:setAnchorPoint(1, 0) local p = node:getAnchorPoint() return p.x .. ',' .. p.y"));
    // getPosition reads and ignores up to two arguments.
    EXPECT_EQ("7 8 0", eval("node:setPosition(7, 8) local x, y = node:getPosition(5, 6) "
                            "return x .. ' ' .. y .. ' ' .. count(node:getPosition(1, 2, 3))"));
}

TEST_F(ManualAdditionsBindingsTest, LayerMultiplexIsMadeFromTheLayersAmongItsArguments)
{
    // Two layers go in, yet the child count is 1, because a multiplex has just the layer on show
    // as its child. The 5 between them neither ends the list nor spoils the call.
    EXPECT_EQ("cc.LayerMultiplex 1", eval("local a, b = cc.Layer:create(), cc.Layer:create() "
                                          "local m = cc.LayerMultiplex:create(a, 5, b) "
                                          "return tolua.type(m) .. ' ' .. m:getChildrenCount()"));
    // With no layer among the arguments there is no result at all, not even a nil: both counts are
    // 0.
    EXPECT_EQ("0 0",
              eval("return count(cc.LayerMultiplex:create(5)) .. ' ' .. count(cc.LayerMultiplex:create())"));
}

// A node reaches the creator as an object handle just as a layer does, so telling them apart takes
// a check of the class and not merely of the Lua type. Indices count from zero over the layers
// kept: a is 0 and b is 1. Had the node been given a place, b would be at 2.
TEST_F(ManualAdditionsBindingsTest, LayerMultiplexSkipsObjectsThatAreNoLayers)
{
    // The second layer is reached by switching: the node between them was left out.
    EXPECT_EQ("1 a b", eval("local a, b = cc.Layer:create(), cc.Layer:create() "
                            "local m = cc.LayerMultiplex:create(a, cc.Node:create(), b) "
                            "local shown = function() return m:getChildren()[1] == a and 'a' or 'b' end "
                            "local first = shown() m:switchTo(1) "
                            "return m:getChildrenCount() .. ' ' .. first .. ' ' .. shown()"));
    EXPECT_EQ("0", eval("return count(cc.LayerMultiplex:create(cc.Node:create(), cc.Node:create()))"));
}

TEST_F(ManualAdditionsBindingsTest, BlendFunctionsComeAsTwoNumbers)
{
    // The layer is made in C++ so that its blend function can be read directly, without relying on
    // a binding for the getter.
    LayerColor* layer = LayerColor::create();
    // Leaves a handle for the layer on the stack, which lua_setglobal then takes off again.
    object_to_luaval(L, "cc.LayerColor", layer);
    lua_setglobal(L, "layer");
    // The second call has a usable first number and a string as its second. Source and destination
    // must change together or not at all, so the 1 may not replace the 770 set before it.
    run("layer:setBlendFunc(770, 771) layer:setBlendFunc(1, 'x')");
    EXPECT_EQ(770u, layer->getBlendFunc().src);
    EXPECT_EQ(771u, layer->getBlendFunc().dst);
}

TEST_F(ManualAdditionsBindingsTest, UtilsFindChildrenListsTheMatchesInOrder)
{
    // Children 1 and 3 are named 'a' and child 2 is named 'b', each with its position as its tag.
    // The expected "2 1 3" is therefore two matches, tags 1 and 3, in the order they were added.
    run("root = cc.Node:create() for i = 1, 3 do local c = cc.Node:create() c:setName(i == 2 and 'b' or 'a') "
        "c:setTag(i) root:addChild(c) end");
    EXPECT_EQ("2 1 3", eval("local found = cc.utils:findChildren(root, 'a') "
                            "return #found .. ' ' .. found[1]:getTag() .. ' ' .. found[2]:getTag()"));
    // The first 0 is the length of an empty table, the answer to a search without matches. The
    // other two are counts of returned values: a root that is a number, or a name that is a table,
    // gets no table at all.
    EXPECT_EQ(
        "0 0 0",
        eval("return #cc.utils:findChildren(root, 'zzz') .. ' ' .. count(cc.utils:findChildren(5, 'a')) .. ' ' .. "
             "count(cc.utils:findChildren(root, {}))"));
}

TEST_F(ManualAdditionsBindingsTest, ProgramsThatFailToInitialiseAreNil)
{
    // The creator has to return an actual nil here, because tostring raises an error when it is
    // given no value.
    EXPECT_EQ("nil", eval("return tostring(cc.GLProgram:create('missing.vsh', 'missing.fsh'))"));
}

// The last argument counts vectors or matrices, not single numbers: one 2iv vector needs two
// values, so {1} falls short. A 4 by 4 matrix needs 16 values, and 4294967295 matrices would need
// more than 32 bits can count, so the size comparison has to hold up against overflow as well.
TEST_F(ManualAdditionsBindingsTest, UniformArraysNeedATableHoldingEveryValue)
{
    // No shaders are given, which is enough because the calls below are to be turned down on their
    // arguments.
    run("program = cc.GLProgram:new()");
    // None of these reaches the program, and none raises.
    for (const char* call :
         {"program:setUniformLocationWith2iv(0, 5, 1)", "program:setUniformLocationWith2iv(0, {1}, 1)",
          "program:setUniformLocationWithMatrix4fv(0, {1, 2}, 4294967295)",
          "program:setUniformLocationWith3iv(0, nil, 1)"})
        EXPECT_EQ("0", eval(std::string("return count(") + call + ")")) << call;
    // An unknown attribute name is a proper question with the answer nil; a table as the name is a
    // wrong argument and gets no value.
    EXPECT_EQ("nil 0", eval("return tostring(program:getVertexAttrib('a_missing')) .. ' ' .. "
                            "count(program:getVertexAttrib({}))"));
}

} // namespace
} // namespace tesmo::test
