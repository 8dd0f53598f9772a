// A handler refused for nesting too deep ends the chain of calls it is nested in, with one line;
// calls made once that chain has ended run as usual, in the same outermost handler too.

#include "scripting/ScriptTouchFixtures.h"

#include "core/Director.h"
#include "core/Scene.h"
#include "platform/FileFixtures.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "support/SmallStack.h"

#include <gtest/gtest.h>

#include <string>

namespace tesmo::test
{
namespace
{

// deep() adds a node whose enter handler calls deep() again: handler levels without end.
constexpr const char* kDeep = "function deep() local c = cc.Node:create() "
                              "  c:registerScriptHandler(function(e) if e == 'enter' then deep() end end) "
                              "  scene:addChild(c) end "
                              "function refusals() local n = 0 for _, e in ipairs(log) do "
                              "  if e:find('nested too deep', 1, true) then n = n + 1 end end return n end ";

class RefusedChainBindingsTest : public RunningSceneBindingTest
{
protected:
    void SetUp() override
    {
        RunningSceneBindingTest::SetUp();
        run(kDeep);
    }

    // Runs the code as the engine runs a handler: the outermost call into scripts.
    void runAsHandler(const std::string& code)
    {
        LuaEngine::getInstance()->getLuaStack()->executeString(code.c_str());
    }
};

TEST_F(RefusedChainBindingsTest, NodesAddedOnceTheChainHasEndedRunTheirEnterHandlers)
{
    runAsHandler("local ok, e = pcall(deep) note(tostring(ok) .. ' ' .. e) "
                 "local n = cc.Node:create() "
                 "n:registerScriptHandler(function(e) if e == 'enter' then note('entered') end end) "
                 "scene:addChild(n)");
    EXPECT_EQ("error: handlers nested too deep false handlers nested too deep entered",
              eval("return logged()"));
}

TEST_F(RefusedChainBindingsTest, ATableViewReloadedOnceTheChainHasEndedKeepsItsCells)
{
    run("t = cc.TableView:create({width = 200, height = 300}) scene:addChild(t) "
        "t:registerScriptHandler(function() return 40, 200 end, 6) "
        "t:registerScriptHandler(function(view) return view:dequeueCell() or cc.TableViewCell:create() end, "
        "7) "
        "t:registerScriptHandler(function() return 6 end, 8) t:reloadData()");
    ASSERT_EQ("6", eval("return t:getContainer():getChildrenCount()"));
    runAsHandler("pcall(deep) t:reloadData()");
    EXPECT_EQ("6 1", eval("return t:getContainer():getChildrenCount() .. ' ' .. refusals()"));
}

TEST_F(RefusedChainBindingsTest, TheMainScriptsLaterHandlerCallsRun)
{
    testing::writeBytes(
        _root / "main.lua",
        "heard = 0 "
        "local listener = cc.EventListenerCustom:create('later', function() heard = heard + 1 end) "
        "director:getEventDispatcher():addEventListenerWithFixedPriority(listener, 1) "
        "pcall(deep) "
        "for i = 1, 3 do director:getEventDispatcher():dispatchEvent(cc.EventCustom:new('later')) end");
    EXPECT_EQ(0, LuaEngine::getInstance()->executeScriptFile("main.lua"));
    EXPECT_EQ("3 1", eval("return heard .. ' ' .. refusals()"));
}

// A listener whose position argument's reads dispatch the listener's own event again: each level
// reads the table twice, so without an end to the chain the calls double at each level. The
// listener stops recursing past 1000 calls, so that a run without that end finishes too.
constexpr const char* kConversionRecursion =
    "calls = 0 log = {} dispatcher = director:getEventDispatcher() "
    "local v = cc.Node:create() "
    "local p = setmetatable({}, {__index = function() "
    "  dispatcher:dispatchEvent(cc.EventCustom:new('again')) return 0 end}) "
    "listener = cc.EventListenerCustom:create('again', function() calls = calls + 1 "
    "  if calls <= 1000 then %s end end) "
    "dispatcher:addEventListenerWithFixedPriority(listener, 1) "
    "dispatcher:dispatchEvent(cc.EventCustom:new('again')) "
    "dispatcher:removeEventListener(listener)";

std::string conversionRecursion(const char* setPosition)
{
    std::string code = kConversionRecursion;
    code.replace(code.find("%s"), 2, setPosition);
    return code;
}

TEST_F(RefusedChainBindingsTest, ConversionsWhoseReadsRaiseEventsEndOnceWithOneLine)
{
    // Listener and conversion levels alternate up to the bound: 50 listener calls, on a thread
    // with stack enough; where the stack runs short first, fewer. Started outside any handler, the
    // listener's call past the bound is refused; started inside one, the conversion's.
    const int bound = LuaStack::kMaxNestedCalls / 2;
    const struct
    {
        const char* what;
        const char* setPosition;
        size_t stackBytes;
    } cases[] = {
        {"on the main thread", "v:setPosition(p)", 0},
        {"on a 1 MB thread", "v:setPosition(p)", 1024 * 1024},
        {"inside a coroutine", "coroutine.wrap(function() v:setPosition(p) end)()", 0},
        {"inside a coroutine on a 1 MB thread", "coroutine.wrap(function() v:setPosition(p) end)()",
         1024 * 1024},
    };
    for (const bool insideAHandler : {false, true})
    {
        for (const auto& c : cases)
        {
            const std::string what = std::string(c.what) + (insideAHandler ? ", inside a handler" : "");
            const auto body = [&]
            {
                const std::string code = conversionRecursion(c.setPosition);
                if (insideAHandler)
                    runAsHandler(code);
                else
                    run(code);
            };
            if (c.stackBytes == 0)
                body();
            else
                runOnSmallStack(c.stackBytes, body);
            const int calls = std::stoi(eval("return calls"));
            EXPECT_LE(calls, bound) << what;
            EXPECT_GT(calls, 0) << what;
            if (c.stackBytes == 0)
            {
                EXPECT_EQ(bound, calls) << what;
            }
            EXPECT_EQ("error: handlers nested too deep", eval("return logged()")) << what;
        }
    }
}

} // namespace
} // namespace tesmo::test
