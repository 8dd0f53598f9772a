// Lua functions that the engine calls back: node life-cycle events, scheduled functions, layer
// switches and event listeners made from scripts, driven through real frames and a view.

#include "scripting/ScriptTouchFixtures.h"

#include "core/Director.h"
#include "core/EventDispatcher.h"
#include "core/EventListenerTouchOneByOne.h"
#include "platform/GLViewProtocol.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "support/SmallStack.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace tesmo::test
{
namespace
{

class ScriptHandlerBindingsTest : public LoggingBindingTest
{
protected:
    void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            director->mainLoop();
    }
};

TEST_F(ScriptHandlerBindingsTest, RunningSceneIsTheScriptsHandleAndNodesHearTheirLifeCycle)
{
    run("scene = cc.Scene:create() child = cc.Node:create() scene:addChild(child) "
        "child:registerScriptHandler(function(event) note(event) end) "
        "cc.Director:getInstance():runWithScene(scene)");
    frames(2);
    EXPECT_EQ("true cc.Scene",
              eval("local running = cc.Director:getInstance():getRunningScene() "
                   "return tostring(rawequal(running, scene)) .. ' ' .. tolua.type(running)"));
    run("child:removeFromParent()");
    EXPECT_EQ("enter enterTransitionFinish exitTransitionStart exit cleanup", eval("return logged()"));
}

TEST_F(ScriptHandlerBindingsTest, UnregisteredOrReplacedNodeHandlersAreNotCalled)
{
    run("scene = cc.Scene:create() a, b = cc.Node:create(), cc.Node:create() scene:addChild(a) "
        "scene:addChild(b) "
        "a:registerScriptHandler(function(e) note('first ' .. e) end) "
        "a:registerScriptHandler(function(e) note('a ' .. e) end) "
        "b:registerScriptHandler(function(e) note('b ' .. e) end) b:unregisterScriptHandler() "
        "cc.Director:getInstance():runWithScene(scene)");
    frames(2);
    EXPECT_EQ("a enter a enterTransitionFinish", eval("return logged()"));
}

TEST_F(ScriptHandlerBindingsTest, ScheduledFunctionsRunAtTheirIntervalUntilUnscheduled)
{
    run("scheduler = cc.Director:getInstance():getScheduler() ticks = 0 "
        "entry = scheduler:scheduleScriptFunc(function(dt) ticks = ticks + 1 elapsed = dt end, 0, false) "
        "cc.Director:getInstance():runWithScene(cc.Scene:create())");
    frames(4);
    const std::string ticks = eval("return ticks");
    EXPECT_TRUE(ticks == "2" || ticks == "3") << ticks;
    EXPECT_EQ("0.017", eval("return string.format('%.3f', elapsed)"));
    run("scheduler:unscheduleScriptEntry(entry)");
    frames(3);
    EXPECT_EQ(ticks, eval("return ticks"));
    EXPECT_EQ("0", eval("return select('#', scheduler:scheduleScriptFunc(function() end, 0))"));
}

TEST_F(ScriptHandlerBindingsTest, NodeUpdateRunsEveryFrameWhileScheduled)
{
    run("scene = cc.Scene:create() ticks = 0 scene:scheduleUpdateWithPriorityLua(function() ticks = ticks + "
        "1 end, 0) "
        "cc.Director:getInstance():runWithScene(scene)");
    frames(3);
    const std::string afterThree = eval("return ticks");
    EXPECT_NE("0", afterThree);
    run("scene:unscheduleUpdate()");
    frames(2);
    EXPECT_EQ(afterThree, eval("return ticks"));
    // A priority that is no number schedules nothing.
    run("scene:scheduleUpdateWithPriorityLua(function() ticks = -100 end, 'high')");
    frames(2);
    EXPECT_EQ(afterThree, eval("return ticks"));
}

TEST_F(ScriptHandlerBindingsTest, AFrameAskedForInsideAFrameDoesNothing)
{
    run("director = cc.Director:getInstance() director:runWithScene(cc.Scene:create()) calls = 0 "
        "director:getScheduler():scheduleScriptFunc(function() calls = calls + 1 director:mainLoop() "
        "director:drawScene() end, 0, false)");
    frames(1);
    // Frames that the frame driver runs, as much as those a script runs.
    const unsigned int before = director->getTotalFrames();
    frames(3);
    EXPECT_EQ(before + 3, director->getTotalFrames());
    run("director:mainLoop()");
    EXPECT_EQ(before + 4, director->getTotalFrames());
    EXPECT_NE("0", eval("return calls"));
}

TEST_F(ScriptHandlerBindingsTest, TouchListenerFromAScriptClaimsATouchThroughTheView)
{
    ScriptTouchGate gate;
    run("listener = cc.EventListenerTouchOneByOne:create() "
        "listener:registerScriptHandler(function(touch, event) "
        "  note('began ' .. tolua.type(touch) .. ' ' .. tolua.type(event)) return true end, 40) "
        "listener:registerScriptHandler(function(touch, event) "
        "  note('moved ' .. tolua.type(touch) .. ' ' .. tolua.type(event)) end, 41) "
        "listener:registerScriptHandler(function(touch, event) "
        "  note('ended ' .. touch:getLocationInView().x .. ' ' .. tolua.type(event)) end, 42) "
        "cc.Director:getInstance():getEventDispatcher():addEventListenerWithFixedPriority(listener, 1)");
    gate.touch(&GLViewProtocol::handleTouchesBegin, 10, 20);
    gate.touch(&GLViewProtocol::handleTouchesMove, 15, 20);
    gate.touch(&GLViewProtocol::handleTouchesEnd, 30, 20);
    EXPECT_EQ("began cc.Touch cc.EventTouch moved cc.Touch cc.EventTouch ended 30 cc.EventTouch",
              eval("return logged()"));
}

TEST_F(ScriptHandlerBindingsTest, AnUnclaimedTouchGetsNoLaterPhasesAndCloneKeepsTheFunctions)
{
    ScriptTouchGate gate;
    run("source = cc.EventListenerTouchOneByOne:create() source:setSwallowTouches(true) "
        "source:registerScriptHandler(function() note('began') return claim end, 40) "
        "source:registerScriptHandler(function() note('ended') end, 42) "
        "source:registerScriptHandler(function() note('nope') end, 52) "
        "copy = source:clone() "
        "cc.Director:getInstance():getEventDispatcher():addEventListenerWithFixedPriority(copy, 1)");
    EXPECT_EQ("cc.EventListenerTouchOneByOne true",
              eval("return tolua.type(copy) .. ' ' .. tostring(copy:isSwallowTouches())"));
    run("source = nil claim = false");
    endFrame();
    gate.touch(&GLViewProtocol::handleTouchesBegin, 1, 1);
    gate.touch(&GLViewProtocol::handleTouchesEnd, 1, 1);
    run("claim = 1");
    gate.touch(&GLViewProtocol::handleTouchesBegin, 1, 1);
    gate.touch(&GLViewProtocol::handleTouchesEnd, 1, 1);
    EXPECT_EQ("began began ended", eval("return logged()"));
}

TEST_F(ScriptHandlerBindingsTest, CustomAndKeyboardListenersForwardTheirEvents)
{
    run("custom = cc.EventListenerCustom:create('ping', function(event) note(event:getEventName()) end) "
        "keys = cc.EventListenerKeyboard:create() "
        "keys:registerScriptHandler(function(code, event) note('key ' .. code .. ' ' .. tolua.type(event)) "
        "end, 39) "
        "dispatcher = cc.Director:getInstance():getEventDispatcher() "
        "dispatcher:addEventListenerWithFixedPriority(custom, 1) "
        "dispatcher:addEventListenerWithFixedPriority(keys, 1) "
        "dispatcher:dispatchEvent(cc.EventCustom:new('ping')) "
        "dispatcher:dispatchEvent(cc.EventCustom:new('pong')) "
        "dispatcher:dispatchEvent(cc.EventKeyboard:new(7, true)) "
        "dispatcher:dispatchEvent(cc.EventKeyboard:new(7, false))");
    EXPECT_EQ("ping key 7 cc.EventKeyboard", eval("return logged()"));
    EXPECT_EQ("0 cc.EventListenerMouse", eval("return select('#', cc.EventListenerMouse:create()) .. ' ' .. "
                                              "tolua.type(cc.EventListenerMouse:create(false))"));
}

TEST_F(ScriptHandlerBindingsTest, LayerSwitchesLiveInTheLayerAndForwardTouches)
{
    ScriptTouchGate gate;
    run("scene = cc.Scene:create() layer = cc.Layer:create() scene:addChild(layer) "
        "layer:registerScriptTouchHandler(function(phase, x, y) note(phase .. ' ' .. type(x) .. ',' .. "
        "type(y)) "
        "  return true end) "
        "layer:setTouchEnabled(true) cc.Director:getInstance():runWithScene(scene)");
    frames(2);
    EXPECT_EQ("1 true true",
              eval("return layer:getTouchMode() .. ' ' .. tostring(layer:isSwallowsTouches()) .. ' ' "
                   ".. tostring(layer:isTouchEnabled())"));
    gate.touch(&GLViewProtocol::handleTouchesBegin, 10, 20);
    gate.touch(&GLViewProtocol::handleTouchesEnd, 10, 20);
    EXPECT_EQ("began number,number ended number,number", eval("return logged()"));
}

TEST_F(ScriptHandlerBindingsTest, LayerGettersAnswerNothingUntilAScriptSetsASwitch)
{
    const char* getters = "local function answers(layer) return select('#', layer:isTouchEnabled()) .. "
                          "select('#', layer:getTouchMode()) .. select('#', layer:isSwallowsTouches()) .. "
                          "select('#', layer:isKeyboardEnabled()) .. select('#', layer:isAccelerometerEnabled()) "
                          "end ";
    // Registering handlers of other kinds sets no switch.
    EXPECT_EQ("00000", eval(std::string(getters) + "local layer = cc.Layer:create() "
                                                   "layer:registerScriptKeypadHandler(function() end) "
                                                   "return answers(layer)"));
    struct Case
    {
        const char* setter;
        const char* answer;
    };
    const Case cases[] = {
        {"layer:setTouchEnabled(false)", "11111 false"},
        {"layer:setTouchMode(1)", "11111 false"},
        {"layer:setSwallowsTouches(false)", "11111 false"},
        {"layer:setKeyboardEnabled(true)", "11111 true"},
        {"layer:setAccelerometerEnabled(false)", "11111 false"},
        {"layer:registerScriptTouchHandler(function() end)", "11111 false"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.answer, eval(std::string(getters) + "local layer = cc.Layer:create() " + c.setter +
                                 " return answers(layer) .. ' ' .. tostring(layer:isKeyboardEnabled())"))
            << c.setter;
}

TEST_F(ScriptHandlerBindingsTest, AFixedPriorityLayerHearsTouchesUntilItIsCleanedUp)
{
    ScriptTouchGate gate;
    // Off the stage: a fixed priority does not depend on the scene graph.
    run("layer = cc.Layer:create() layer:retain() "
        "layer:registerScriptTouchHandler(function(phase) note(phase) return true end, false, -2) "
        "layer:setTouchEnabled(true)");
    gate.touch(&GLViewProtocol::handleTouchesBegin, 10, 20);
    gate.touch(&GLViewProtocol::handleTouchesEnd, 10, 20);
    run("layer:cleanup()");
    gate.touch(&GLViewProtocol::handleTouchesBegin, 10, 20);
    EXPECT_EQ("began ended false", eval("local on = tostring(layer:isTouchEnabled()) layer:release() "
                                        "return logged() .. ' ' .. on"));
}

// Handlers that make the engine call them again, each from inside the last: the nesting stops
// at the bound with a script error, on a stack as small as a phone's main thread, and the
// handlers above it return as usual.
class NestedHandlerTest : public ScriptHandlerBindingsTest,
                          public ::testing::WithParamInterface<const char*>
{
};

TEST_P(NestedHandlerTest, StopsAtTheBoundWithAScriptError)
{
    runOnSmallStack(1024 * 1024,
                    [this]
                    {
                        run("depth, deepest, returned = 0, 0, 0 "
                            "function enter() depth = depth + 1 deepest = math.max(deepest, depth) end "
                            "function leave() depth = depth - 1 returned = returned + 1 end "
                            "dispatcher = cc.Director:getInstance():getEventDispatcher()");
                        run(GetParam());
                        const std::string bound = std::to_string(LuaStack::kMaxNestedCalls);
                        EXPECT_EQ(bound + " 0 " + bound + " true",
                                  eval("local refused = #log > 0 for _, entry in ipairs(log) do "
                                       "  refused = refused and entry == 'error: handlers nested too deep' end "
                                       "return deepest .. ' ' .. depth .. ' ' .. returned .. ' ' .. tostring(refused)"))
                            << eval("return logged()");
                        run("dispatcher:removeAllEventListeners()");
                        endFrame();
                    });
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, NestedHandlerTest,
    ::testing::Values(
        "local l = cc.EventListenerCustom:create('again', function() enter() "
        "  dispatcher:dispatchEvent(cc.EventCustom:new('again')) leave() end) "
        "dispatcher:addEventListenerWithFixedPriority(l, 1) dispatcher:dispatchEvent(cc.EventCustom:new('again'))",
        "local keys = cc.EventListenerKeyboard:create() "
        "keys:registerScriptHandler(function() enter() "
        "  dispatcher:dispatchEvent(cc.EventKeyboard:new(7, true)) leave() end, 38) "
        "dispatcher:addEventListenerWithFixedPriority(keys, 1) dispatcher:dispatchEvent(cc.EventKeyboard:new(7, true))",
        "local s = cc.ControlStepper:create(cc.Sprite:create(), cc.Sprite:create()) s:setMaximumValue(1e6) "
        "s:registerControlEventHandler(function() enter() s:setValue(s:getValue() + 1) leave() end, 256) "
        "s:setValue(1)",
        "local t = cc.TableView:create({width = 200, height = 200}) "
        "t:registerScriptHandler(function() return 40, 200 end, 6) "
        "t:registerScriptHandler(function(view) enter() view:reloadData() leave() "
        "  return view:dequeueCell() or cc.TableViewCell:create() end, 7) "
        "t:registerScriptHandler(function() return 1 end, 8) t:reloadData()"));

} // namespace
} // namespace tesmo::test
