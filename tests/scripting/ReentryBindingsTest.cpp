// Handlers that call the engine function whose event they serve: the nested call is refused, or
// run once after the current one, and one line says so, however many times the handlers ask.

#include "scripting/ScriptTouchFixtures.h"

#include "core/Director.h"
#include "core/Scene.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "support/SmallStack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace tesmo::test
{
namespace
{

std::string CallNestingMessage()
{
    return "handlers nested too deep";
}

size_t reentryLinesIn(const std::string& text, const std::string& call)
{
    size_t count = 0;
    for (size_t at = text.find(call + ":"); at != std::string::npos; at = text.find(call + ":", at + 1))
        ++count;
    return count;
}

class ReentryBindingsTest : public RunningSceneBindingTest
{
protected:
    // Runs the script and returns what the engine logged meanwhile.
    std::string logOf(const std::string& code)
    {
        ::testing::internal::CaptureStdout();
        run(code);
        return ::testing::internal::GetCapturedStdout();
    }
};

// A table of `count` cells of 200 x 40 through the script data source; `inside` runs in the count
// handler and `sizing` in the size handler while their flags are up.
constexpr const char* kTable =
    "count, asked, sized, counting, sizing = 3, 0, 0, false, false "
    "t = cc.TableView:create({width = 200, height = 200}) scene:addChild(t) "
    "t:registerScriptHandler(function(view, idx) sized = sized + 1 if sizing then sizing(view) end "
    "  return 40, 200 end, 6) "
    "t:registerScriptHandler(function(view, idx) return view:dequeueCell() or cc.TableViewCell:create() end, 7) "
    "t:registerScriptHandler(function(view) asked = asked + 1 if counting then view:reloadData() end "
    "  return count end, 8) "
    "t:reloadData() ";

TEST_F(ReentryBindingsTest, AReloadAskedByTheCountHandlerRunsOnceAfterTheCurrentOne)
{
    run(kTable);
    const std::string logged = logOf("asked = 0 counting = true t:reloadData() counting = false");
    EXPECT_EQ(1u, reentryLinesIn(logged, "TableView::reloadData")) << logged;
    // Two passes, each asking the count a few times; without the guard each ask reloads again.
    const int asked = std::stoi(eval("return asked"));
    EXPECT_GT(asked, 2);
    EXPECT_LT(asked, 30);
    EXPECT_EQ("0 1 2", eval("return t:cellAtIndex(0):getIdx() .. ' ' .. t:cellAtIndex(1):getIdx() .. ' ' .. "
                            "t:cellAtIndex(2):getIdx()"));
}

TEST_F(ReentryBindingsTest, CellsRemovedOrInsertedByTheSizeHandlerAreRefusedWithOneLine)
{
    struct Case
    {
        const char* call;
        const char* from;
    };
    for (const Case& c : {Case{"TableView::removeCellAtIndex", "t:insertCellAtIndex(0)"},
                          Case{"TableView::insertCellAtIndex", "t:insertCellAtIndex(0)"},
                          Case{"TableView::insertCellAtIndex", "t:reloadData()"}})
    {
        run(kTable);
        const std::string method = std::string(c.call).substr(std::string("TableView::").size());
        const std::string logged = logOf("count = 4 sized = 0 sizing = function(view) view:" + method +
                                         "(1) end " + c.from + " sizing = false");
        EXPECT_EQ(1u, reentryLinesIn(logged, c.call)) << c.call << " from " << c.from << "\n" << logged;
        EXPECT_LT(std::stoi(eval("return sized")), 20) << c.call << " from " << c.from;
        run("t:removeFromParent() t = nil");
    }
}

TEST_F(ReentryBindingsTest, AProjectionSetByItsChangeListenerIsAppliedOnceAfterTheChange)
{
    run("heard = 0 listener = cc.EventListenerCustom:create('director_projection_changed', function() "
        "  heard = heard + 1 director:setProjection(cc.DIRECTOR_PROJECTION3_D or 1) end) "
        "director:getEventDispatcher():addEventListenerWithFixedPriority(listener, 1)");
    const std::string logged = logOf("director:setProjection(0)");
    run("director:getEventDispatcher():removeEventListener(listener)");
    EXPECT_EQ(1u, reentryLinesIn(logged, "Director::setProjection")) << logged;
    EXPECT_EQ("2", eval("return heard"));
    EXPECT_EQ(Director::Projection::_3D, director->getProjection());
}

// A listener that raises its own event twice, which no guard knows: past the bound the nesting
// fails once and every call below it is refused quietly, so the work is the depth times two, not
// two to the power of the depth.
TEST_F(ReentryBindingsTest, AHandlerAskingForItselfTwiceFailsOnceAtTheBound)
{
    run("calls = 0 dispatcher = director:getEventDispatcher() "
        "listener = cc.EventListenerCustom:create('twice', function() calls = calls + 1 "
        "  dispatcher:dispatchEvent(cc.EventCustom:new('twice')) dispatcher:dispatchEvent(cc.EventCustom:new('twice')) end) "
        "dispatcher:addEventListenerWithFixedPriority(listener, 1) "
        "dispatcher:dispatchEvent(cc.EventCustom:new('twice')) dispatcher:removeEventListener(listener)");
    EXPECT_EQ(std::to_string(LuaStack::kMaxNestedCalls) + " error: handlers nested too deep",
              eval("return calls .. ' ' .. logged()"));
    // The refusal ends with the outermost handler: the next dispatch nests to the bound again.
    run("calls = 0 log = {} dispatcher:addEventListenerWithFixedPriority(listener, 1) "
        "dispatcher:dispatchEvent(cc.EventCustom:new('twice')) dispatcher:removeEventListener(listener)");
    EXPECT_EQ(std::to_string(LuaStack::kMaxNestedCalls) + " error: handlers nested too deep",
              eval("return calls .. ' ' .. logged()"));
}

// Each shape calls, from a handler, the call that raised it; `heard` counts the handler's calls.
struct Shape
{
    const char* what;
    const char* setUp;
    const char* trigger;
    const char* loggedCall;
    // A Lua expression, and its value as text worked out by hand from what the handler asked for.
    const char* after;
    const char* expected;
};

class ReentryShapeTest : public ReentryBindingsTest, public ::testing::WithParamInterface<Shape>
{
};

TEST_P(ReentryShapeTest, TheHandlerRunsOnceAndOneLineNamesTheRefusedCall)
{
    const Shape& shape = GetParam();
    run(std::string("heard = 0 ") + shape.setUp);
    const std::string logged = logOf(shape.trigger);
    EXPECT_EQ(1u, reentryLinesIn(logged, shape.loggedCall)) << logged << eval("return logged()");
    EXPECT_EQ(std::string("1 ") + shape.expected, eval(std::string("return heard .. ' ' .. tostring(") + shape.after + ")"))
        << eval("return logged()");
}

// What each handler set stays.
INSTANTIATE_TEST_SUITE_P(
    Calls, ReentryShapeTest,
    ::testing::Values(
        Shape{"stepper", "s = cc.ControlStepper:create(cc.Sprite:create(), cc.Sprite:create()) s:setMaximumValue(100) "
                         "s:registerControlEventHandler(function() heard = heard + 1 "
                         "  s:setValue(s:getValue() + 10) end, 256)",
              "s:setValue(1)", "Control::sendActionsForControlEvents", "s:getValue()", "11"},
        Shape{"slider", "s = cc.ControlSlider:create(cc.Sprite:create(), cc.Sprite:create(), cc.Sprite:create()) "
                        "s:setMaximumValue(100) "
                        "s:registerControlEventHandler(function() heard = heard + 1 s:setValue(s:getValue()) end, 256)",
              "s:setValue(30)", "Control::sendActionsForControlEvents", "s:getValue()", "30"},
        Shape{"scroll view", "v = cc.ScrollView:create({width = 100, height = 100}) "
                             "v:setContentSize({width = 100, height = 500}) v:setDelegate() "
                             "v:registerScriptHandler(function() heard = heard + 1 "
                             "  v:setContentOffset({x = 0, y = v:getContentOffset().y - 7}) end, 0)",
              "v:setContentOffset({x = 0, y = -10})", "ScrollView scroll notice", "v:getContentOffset().y", "-17"},
        Shape{"frame", "listener = cc.EventListenerCustom:create('director_after_draw', function() "
                       "  heard = heard + 1 director:drawScene() director:mainLoop() end) "
                       "director:getEventDispatcher():addEventListenerWithFixedPriority(listener, 1)",
              "director:mainLoop() director:getEventDispatcher():removeEventListener(listener)",
              "Director::drawScene", "'done'", "done"},
        Shape{"text field", "f = ccui.TextField:create() scene:addChild(f) "
                            "f:addEventListener(function() heard = heard + 1 f:setAttachWithIME(true) f:update(0) end) "
                            "f:setAttachWithIME(true)",
              "f:update(0)", "Widget: an event", "f:getAttachWithIME()", "false"}),
    [](const ::testing::TestParamInfo<Shape>& info)
    {
        std::string name = info.param.what;
        for (char& c : name)
            c = c == ' ' ? '_' : c;
        return name;
    });

// A child's exit handler that takes its container off its parent each time it runs, while the
// container is already being taken off: the child exits once, the container ends without a parent,
// and at most one line is logged however the removal started.
TEST_F(ReentryBindingsTest, AnExitHandlerRemovingItsContainerAgainRunsOnce)
{
    const char* triggers[] = {"box:removeFromParent()", "scene:removeChild(box)", "scene:removeAllChildren()",
                              "box:removeFromParent(true)"};
    for (const char* trigger : triggers)
    {
        run("heard = 0 log = {} box, child = cc.Node:create(), cc.Node:create() scene:addChild(box) box:addChild(child) "
            "child:registerScriptHandler(function(e) if e == 'exit' then heard = heard + 1 "
            "  box:removeFromParent() end end)");
        const std::string logged = logOf(trigger);
        EXPECT_EQ("1 nil false false", eval("return heard .. ' ' .. tostring(box:getParent()) .. ' ' .. "
                                            "tostring(box:isRunning()) .. ' ' .. tostring(child:isRunning())"))
            << trigger << logged << eval("return logged()");
        const size_t lines = static_cast<size_t>(std::count(logged.begin(), logged.end(), '\n')) +
                             std::stoul(eval("return #log"));
        EXPECT_LE(lines, 1u) << trigger << logged << eval("return logged()");
    }
}

// Chains of 500 nested nodes, each chain's deepest node adding (on enter) or removing (on exit) the
// next chain below the scene: neither count alone (40 handler levels, 500 levels of tree) is near
// its bound, but together they spend more stack than a phone's 1 MB main thread has. The walk or
// the handler call that would go past the margin is refused, once, and the rest return.
struct ChainRoute
{
    const char* what;
    const char* prepare;
    const char* trigger;
};

class DeepChainTest : public ReentryBindingsTest, public ::testing::WithParamInterface<ChainRoute>
{
};

TEST_P(DeepChainTest, StopsOnceWhereTheStackRunsShort)
{
    const ChainRoute& route = GetParam();
    std::string logged;
    runOnSmallStack(1024 * 1024,
                    [&]
                    {
                        run("chains, heard = {}, 0 "
                            "for c = 1, 40 do local root = cc.Node:create() root:retain() local node = root "
                            "  for i = 2, 500 do local n = cc.Node:create() node:addChild(n) node = n end "
                            "  chains[c] = {root = root, deepest = node} end "
                            "function handle(c, event, act) chains[c].deepest:registerScriptHandler(function(e) "
                            "  if e == event then heard = heard + 1 if chains[c + 1] then act(chains[c + 1].root) end end "
                            "end) end");
                        run(route.prepare);
                        logged = logOf(route.trigger);
                    });
    const size_t refusals = reentryLinesIn(logged, CallNestingMessage()) +
                            std::stoul(eval("local n = 0 for _, e in ipairs(log) do "
                                            "  if e:find('handlers nested too deep', 1, true) then n = n + 1 end end "
                                            "return n"));
    EXPECT_EQ(1u, refusals) << logged << eval("return logged()");
    const int heard = std::stoi(eval("return heard"));
    EXPECT_GT(heard, 0);
    EXPECT_LT(heard, 40);
    run("for _, chain in ipairs(chains) do chain.root:removeFromParent() chain.root:release() end chains = nil");
}

INSTANTIATE_TEST_SUITE_P(
    Routes, DeepChainTest,
    ::testing::Values(ChainRoute{"enter", "for c = 1, 40 do handle(c, 'enter', function(next) scene:addChild(next) end) end",
                                 "scene:addChild(chains[1].root)"},
                      ChainRoute{"exit",
                                 "for c = 1, 40 do scene:addChild(chains[c].root) end "
                                 "for c = 1, 40 do handle(c, 'exit', function(next) next:removeFromParent() end) end",
                                 "chains[1].root:removeFromParent()"}),
    [](const ::testing::TestParamInfo<ChainRoute>& info) { return std::string(info.param.what); });

} // namespace
} // namespace tesmo::test
