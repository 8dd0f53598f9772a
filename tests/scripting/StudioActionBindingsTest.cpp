// The UI action player reached from scripts under "ccs": frames, action objects and the manager.

#include "scripting/BindingTestSupport.h"

#include "core/Scheduler.h"
#include "editor-support/studio/ActionManagerEx.h"
#include "editor-support/studio/StudioJson.h"
#include "ui/Widget.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

class StudioActionBindingsTest : public BindingTest
{
protected:
    void TearDown() override
    {
        // The manager is shared by all tests in the process. Destroying it before the base
        // teardown keeps actions filed by one test from being found by the next.
        studio::ActionManagerEx::destroyInstance();
        BindingTest::TearDown();
    }
};

// One class table as scripts should see it: its name, the base it inherits from and the functions
// it defines itself.
struct StudioClassFunctions
{
    // Without the "ccs." prefix, which the test puts in front.
    const char* name;
    // The Lua type of the base, or "" for none.
    const char* base;
    // A set iterates in sorted order, which is what lets the joined names match the list that Lua
    // sorts, however they are written down here.
    std::set<std::string> functions;
};

// The UI action player's classes, each with exactly its generated functions.
const std::vector<StudioClassFunctions>& actionPlayerClasses()
{
    // Inherited functions are not repeated: setFrameTime, for example, stands only under
    // ActionFrame, and the derived frames reach it through their base. ActionManagerEx has no
    // "new", as scripts get it from getInstance().
    static const std::vector<StudioClassFunctions> classes = {
        {"ActionFrame",
         "cc.Ref",
         {"new", "getAction", "getFrameType", "setFrameTime", "setEasingType", "getFrameTime", "getFrameIndex",
          "setFrameType", "setFrameIndex", "setEasingParameter", "getEasingType"}},
        {"ActionMoveFrame", "ccs.ActionFrame", {"new", "setPosition", "getAction", "getPosition"}},
        {"ActionScaleFrame", "ccs.ActionFrame", {"new", "setScaleY", "setScaleX", "getScaleY", "getScaleX", "getAction"}},
        {"ActionRotationFrame", "ccs.ActionFrame", {"new", "setRotation", "getAction", "getRotation"}},
        {"ActionFadeFrame", "ccs.ActionFrame", {"new", "getAction", "getOpacity", "setOpacity"}},
        {"ActionTintFrame", "ccs.ActionFrame", {"new", "getColor", "getAction", "setColor"}},
        {"ActionObject",
         "cc.Ref",
         {"new", "setCurrentTime", "pause", "setName", "setUnitTime", "getTotalTime", "getName", "stop", "play",
          "getCurrentTime", "removeActionNode", "getLoop", "initWithBinary", "addActionNode", "getUnitTime",
          "isPlaying", "updateToFrameByTime", "setLoop", "simulationActionUpdate"}},
        {"ActionManagerEx",
         "cc.Ref",
         {"getActionByName", "initWithBinary", "releaseActions", "playActionByName", "destroyInstance",
          "getInstance"}},
    };
    return classes;
}

TEST_F(StudioActionBindingsTest, ClassTablesHoldExactlyTheirFunctionsUnderTheirBases)
{
    for (const StudioClassFunctions& entry : actionPlayerClasses())
    {
        SCOPED_TRACE(entry.name);
        const std::string table = std::string("ccs.") + entry.name;
        std::string expected;
        // The separator goes in front of every name but the first, giving the same text as
        // table.concat(t, ' ').
        for (const std::string& name : entry.functions)
            expected += (expected.empty() ? "" : " ") + name;
        // pairs() sees only the table's own keys and does not follow the metatable, so an
        // inherited function is not counted here. Keys starting with "__" are metamethods and are
        // skipped.
        EXPECT_EQ(expected, eval("local t = {} for k, v in pairs(" + table +
                                 ") do if type(v) == 'function' and k:sub(1, 2) ~= '__' then t[#t + 1] = k end end "
                                 "table.sort(t) return table.concat(t, ' ')"));
        // The table that scripts reach and the one in the Lua registry must be one and the same;
        // otherwise a function added by a script would not be found on objects.
        EXPECT_EQ("true", eval("return " + table + " == debug.getregistry()['" + table + "']"));
        // Inheritance runs through the metatable, so it has to be the base's registry table
        // itself.
        EXPECT_EQ("true", eval("return getmetatable(" + table + ") == debug.getregistry()['" + entry.base + "']"));
    }
}

TEST_F(StudioActionBindingsTest, FramesBuildTypedActions)
{
    ::testing::internal::CaptureStdout();
    // A plain frame has no action to build: it answers nil and logs a message that names the
    // class.
    EXPECT_EQ("nil", eval("return tostring(ccs.ActionFrame:new():getAction(1))"));
    const std::string logged = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(logged.find("Need a definition of <getAction> for ActionFrame"), std::string::npos) << logged;

    // Easing type 1 wraps the move in another action, so the type changes from cc.MoveTo to
    // cc.EaseSineIn. A source frame as second argument gives no result here, unlike for the
    // rotation frame below.
    EXPECT_EQ("cc.MoveTo cc.EaseSineIn 0",
              eval("local f = ccs.ActionMoveFrame:new() f:setPosition({x = 3, y = 4}) "
                   "local plain = tolua.type(f:getAction(1)) f:setEasingType(1) "
                   "return plain .. ' ' .. tolua.type(f:getAction(1)) .. ' ' .. select('#', f:getAction(1, f))"));
    // With a source frame the rotation is relative to it (RotateBy); without one it is absolute
    // (RotateTo).
    EXPECT_EQ("cc.RotateBy cc.RotateTo",
              eval("local a = ccs.ActionRotationFrame:new() a:setRotation(90) "
                   "local b = ccs.ActionRotationFrame:new() "
                   "return tolua.type(a:getAction(1, b)) .. ' ' .. tolua.type(a:getAction(1))"));
    // The frame keeps 300 as given, but the node's opacity holds one byte: 300 - 256 = 44.
    // update(1) takes the action straight to its end.
    EXPECT_EQ("300 44", eval("local f = ccs.ActionFadeFrame:new() f:setOpacity(300) local n = cc.Node:create() "
                             "local a = f:getAction(1) a:startWithTarget(n) a:update(1) "
                             "return f:getOpacity() .. ' ' .. n:getOpacity()"));
    // All nine values differ, so a getter that reads the wrong member would show.
    EXPECT_EQ("10 20 30 2 3 4 0.5 5 -1",
              eval("local t = ccs.ActionTintFrame:new() t:setColor({r = 10, g = 20, b = 30}) local c = t:getColor() "
                   "local s = ccs.ActionScaleFrame:new() s:setScaleX(2) s:setScaleY(3) "
                   "local f = ccs.ActionFrame:new() f:setFrameIndex(4) f:setFrameTime(0.5) f:setFrameType(5) "
                   "f:setEasingType(-1) f:setEasingParameter({1, 2, 3, 4}) "
                   "return table.concat({c.r, c.g, c.b, s:getScaleX(), s:getScaleY(), f:getFrameIndex(), "
                   "f:getFrameTime(), f:getFrameType(), f:getEasingType()}, ' ')"));
}

TEST_F(StudioActionBindingsTest, ActionObjectsAndTheManager)
{
    // An unknown file or action name gives nil from both the lookup and the play call and raises
    // no error.
    EXPECT_EQ("true true", eval("local m = ccs.ActionManagerEx:getInstance() "
                                "return tostring(m == ccs.ActionManagerEx:getInstance()) .. ' ' .. "
                                "tostring(m:getActionByName('none.json', 'x') == nil and "
                                "m:playActionByName('none.json', 'x') == nil)"));
    // The nil nodes add nothing, so the total time is 0. Even so, play() marks the object as
    // playing, until stop(). A number in place of the callback makes play() return no values.
    EXPECT_EQ("move false 2 0 true 0",
              eval("local o = ccs.ActionObject:new() o:setName('move') o:setUnitTime(2) o:addActionNode(nil) "
                   "o:removeActionNode(nil) local before = o:isPlaying() o:play() local playing = o:isPlaying() "
                   "o:stop() return table.concat({o:getName(), tostring(before), o:getUnitTime(), "
                   "o:getTotalTime(), tostring(playing), select('#', o:play(5))}, ' ')"));
    EXPECT_EQ("0 0", eval("local o = ccs.ActionObject:new() "
                          "return select('#', o:initWithBinary(nil, nil, nil)) .. ' ' .. "
                          "select('#', ccs.ActionManagerEx:getInstance():initWithBinary('a.csb', nil, nil, nil))"));

    // A layout's animation filed from native code, played from a script with a call-function.
    ui::Widget* root = ui::Widget::create();
    ui::Widget* child = ui::Widget::create();
    // Ties the child to the "ActionTag": 5 entry in the JSON below; the root carries no such tag.
    child->setActionTag(5);
    root->addChild(child);
    // The root is in no running scene, so it is entered by hand; a node that has not been entered
    // keeps its actions paused.
    root->onEnter();
    // The last frame is number 2 at 0.1 seconds per frame, so the action lasts 2 * 0.1 = 0.2
    // seconds and moves the child from x = 0 to x = 8.
    const std::string text = R"({"actionlist": [{"name": "go", "unittime": 0.1, "actionnodelist": [
        {"ActionTag": 5, "actionframelist": [{"frameid": 0, "positionx": 0, "positiony": 0},
                                             {"frameid": 2, "positionx": 8, "positiony": 0}]}]}]})";
    rapidjson::Document document;
    ASSERT_TRUE(studio::parseStudioJson(document, text.data(), text.size()));
    // Filed under a path with a folder, while the script asks for 'layout.json' alone, so the
    // lookup has to work by the bare file name.
    studio::ActionManagerEx::getInstance()->initWithDictionary("res/layout.json", document, root);
    // Counts its calls instead of setting a flag, so a second call would be noticed.
    run("done = 0 action = ccs.ActionManagerEx:getInstance():playActionByName('layout.json', 'go', "
        "cc.CallFunc:create(function() done = done + 1 end))");
    EXPECT_EQ("ccs.ActionObject 0.2", eval("return tolua.type(action) .. ' ' .. string.format('%.1f', action:getTotalTime())"));
    // 20 steps of 0.05 make one second, five times the length of the action, which leaves room for
    // a wrong repeat to show in "done".
    for (int frame = 0; frame < 20; ++frame)
        director->getScheduler()->update(0.05f);
    EXPECT_EQ("1 false", eval("return done .. ' ' .. tostring(action:isPlaying())"));
    EXPECT_EQ(child->getPositionX(), 8);
    run("ccs.ActionManagerEx:destroyInstance()");
    // The manager fetched here is a new one, so the action filed before the destruction is no
    // longer found.
    EXPECT_EQ("true", eval("return tostring(ccs.ActionManagerEx:getInstance():getActionByName('layout.json', "
                           "'go') == nil)"));
    // Balances the onEnter() above.
    root->onExit();
}

} // namespace
} // namespace tesmo::test
