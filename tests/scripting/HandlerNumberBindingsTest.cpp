// Every binding that takes a handler number from a script refuses the numbers it does not take, with
// one log line naming the number, the call and the numbers it takes, and registers nothing; the
// numbers it takes log nothing. The bindings are walked from their one table of rules.

#include "scripting/BindingTestSupport.h"

#include "network/WebSocketTestSupport.h"
#include "scripting/lua-bindings/manual/HandlerNumberRules.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

using bindings::HandlerNumberRule;
using bindings::HandlerNumberRules;

class HandlerNumberBindingsTest : public BindingTest
{
protected:
    // The sockets made for their handler calls connect to a listener that never answers: none
    // fails, and logs, while a call's lines are read.
    void SetUp() override
    {
        BindingTest::SetUp();
        static SilentListener silent;
        run("quietSocketUrl = 'ws://127.0.0.1:" + std::to_string(silent.getPort()) + "/'");
    }

    // Runs the call with the number put in for "%n"; what it logged.
    std::string logOf(std::string call, const std::string& number)
    {
        call.replace(call.find("%n"), 2, number);
        ::testing::internal::CaptureStdout();
        run(call);
        return ::testing::internal::GetCapturedStdout();
    }
};

// How each call is made, one number too far, and the line that number must log: written out here,
// apart from the rules, so that a range changed in the rules shows.
struct Case
{
    const char* call;
    const char* refused;
    const char* line;
};

const std::map<std::string, Case>& cases()
{
    static const std::map<std::string, Case> byName = {
        {"cc.ScrollView:registerScriptHandler",
         {"cc.ScrollView:create():registerScriptHandler(function() end, %n)", "2",
          "cc.ScrollView:registerScriptHandler: handler number 2 is not one it takes (0 scroll, 1 zoom); "
          "nothing is "
          "registered"}},
        {"cc.ScrollView:unregisterScriptHandler",
         {"cc.ScrollView:create():unregisterScriptHandler(%n)", "-1",
          "cc.ScrollView:unregisterScriptHandler: handler number -1 is not one it takes (0 scroll, 1 zoom); "
          "nothing "
          "is removed"}},
        {"cc.TableView:registerScriptHandler",
         {"cc.TableView:create({width = 10, height = 10}):registerScriptHandler(function() end, %n)", "27",
          "cc.TableView:registerScriptHandler: handler number 27 is not one it takes (0 scroll, 1 zoom, 2 "
          "cell "
          "touched, 3 cell highlight, 4 cell unhighlight, 5 cell will recycle, 6 cell size for index, 7 cell "
          "at "
          "index, 8 number of cells); nothing is registered"}},
        {"cc.TableView:unregisterScriptHandler",
         {"cc.TableView:create({width = 10, height = 10}):unregisterScriptHandler(%n)", "9",
          "cc.TableView:unregisterScriptHandler: handler number 9 is not one it takes (0 scroll, 1 zoom, 2 "
          "cell "
          "touched, 3 cell highlight, 4 cell unhighlight, 5 cell will recycle, 6 cell size for index, 7 cell "
          "at "
          "index, 8 number of cells); nothing is removed"}},
        {"cc.WebSocket:registerScriptHandler",
         {"cc.WebSocket:create(quietSocketUrl):registerScriptHandler(function() end, %n)", "16",
          "cc.WebSocket:registerScriptHandler: handler number 16 is not one it takes (0 open, 1 message, 2 "
          "close, 3 "
          "error); nothing is registered"}},
        {"cc.WebSocket:unregisterScriptHandler",
         {"cc.WebSocket:create(quietSocketUrl):unregisterScriptHandler(%n)", "4",
          "cc.WebSocket:unregisterScriptHandler: handler number 4 is not one it takes (0 open, 1 message, 2 "
          "close, 3 "
          "error); nothing is removed"}},
        {"cc.AssetsManager:setDelegate",
         {"cc.AssetsManager:new('p', 'v', 's'):setDelegate(function() end, %n)", "3",
          "cc.AssetsManager:setDelegate: handler number 3 is not one it takes (0 progress, 1 success, 2 "
          "error); "
          "nothing is registered"}},
        {"cc.Control:registerControlEventHandler",
         {"cc.Control:create():registerControlEventHandler(function() end, %n)", "512",
          "cc.Control:registerControlEventHandler: handler number 512 is not one it takes (a mask of 1 to "
          "511 "
          "adding 1 touch down, 2 drag inside, 4 drag outside, 8 drag enter, 16 drag exit, 32 touch up "
          "inside, 64 "
          "touch up outside, 128 touch cancel, 256 value changed); nothing is registered"}},
        {"cc.Control:unregisterControlEventHandler",
         {"cc.Control:create():unregisterControlEventHandler(%n)", "0",
          "cc.Control:unregisterControlEventHandler: handler number 0 is not one it takes (a mask of 1 to "
          "511 "
          "adding 1 touch down, 2 drag inside, 4 drag outside, 8 drag enter, 16 drag exit, 32 touch up "
          "inside, 64 "
          "touch up outside, 128 touch cancel, 256 value changed); nothing is removed"}},
        {"cc.EventListenerTouchOneByOne:registerScriptHandler",
         {"cc.EventListenerTouchOneByOne:create():registerScriptHandler(function() end, %n)", "44",
          "cc.EventListenerTouchOneByOne:registerScriptHandler: handler number 44 is not one it takes (40 "
          "began, 41 "
          "moved, 42 ended, 43 cancelled); nothing is registered"}},
        {"cc.EventListenerTouchAllAtOnce:registerScriptHandler",
         {"cc.EventListenerTouchAllAtOnce:create():registerScriptHandler(function() end, %n)", "43",
          "cc.EventListenerTouchAllAtOnce:registerScriptHandler: handler number 43 is not one it takes (44 "
          "began, 45 "
          "moved, 46 ended, 47 cancelled); nothing is registered"}},
        {"cc.EventListenerKeyboard:registerScriptHandler",
         {"cc.EventListenerKeyboard:create():registerScriptHandler(function() end, %n)", "0",
          "cc.EventListenerKeyboard:registerScriptHandler: handler number 0 is not one it takes (38 pressed, "
          "39 "
          "released); nothing is registered"}},
        {"cc.EventListenerMouse:registerScriptHandler",
         {"cc.EventListenerMouse:create(0):registerScriptHandler(function() end, %n)", "52",
          "cc.EventListenerMouse:registerScriptHandler: handler number 52 is not one it takes (48 down, 49 "
          "up, 50 "
          "move, 51 scroll); nothing is registered"}},
        {"ScriptHandlerMgr:registerScriptHandler",
         {"ScriptHandlerMgr:getInstance():registerScriptHandler(cc.Node:create(), function() end, %n)", "34",
          "ScriptHandlerMgr:registerScriptHandler: handler number 34 is not one it takes (0 to 2, 4 to 33, "
          "35 to "
          "51, 57); nothing is registered"}},
        {"ScriptHandlerMgr:unregisterScriptHandler",
         {"ScriptHandlerMgr:getInstance():unregisterScriptHandler(cc.Node:create(), %n)", "3",
          "ScriptHandlerMgr:unregisterScriptHandler: handler number 3 is not one it takes (0 to 2, 4 to 33, "
          "35 to "
          "51, 57); nothing is removed"}},
    };
    return byName;
}

TEST_F(HandlerNumberBindingsTest, EveryRuleHasACaseAndEveryCaseARule)
{
    std::set<std::string> ruled;
    for (const HandlerNumberRule& rule : HandlerNumberRules::all())
        ruled.insert(rule.name);
    std::set<std::string> cased;
    for (const auto& [name, c] : cases())
        cased.insert(name);
    EXPECT_EQ(ruled, cased);
}

TEST_F(HandlerNumberBindingsTest, ANumberTooFarLogsOneLineAndRegistersNothing)
{
    for (const HandlerNumberRule& rule : HandlerNumberRules::all())
    {
        SCOPED_TRACE(rule.name);
        const auto found = cases().find(rule.name);
        ASSERT_NE(found, cases().end());
        const Case& c = found->second;
        const int functionsBefore = functionReferenceCount(L);
        EXPECT_EQ(logOf(c.call, c.refused), std::string("tesmo: ") + c.line + "\n");
        EXPECT_EQ(functionReferenceCount(L), functionsBefore) << "a refused number registered a function";
        endFrame();
    }
}

TEST_F(HandlerNumberBindingsTest, EveryNumberTakenAndItsEdgesFollowTheRule)
{
    for (const HandlerNumberRule& rule : HandlerNumberRules::all())
    {
        SCOPED_TRACE(rule.name);
        const Case& c = cases().at(rule.name);
        for (const bindings::HandlerNumber& taken : rule.numbers)
        {
            // A fraction is dropped, as it always was.
            EXPECT_EQ(logOf(c.call, std::to_string(taken.number)), "") << taken.number;
            EXPECT_EQ(logOf(c.call, std::to_string(taken.number) + ".5"), "") << taken.number;
        }
        // What is no number is refused too: with the line, or with the error the call always raised for it.
        const std::string named = std::string("tesmo: ") + rule.name + ": handler number ";
        for (const char* value : {"'no number'", "nil"})
        {
            std::string call = c.call;
            call.replace(call.find("%n"), 2, value);
            ::testing::internal::CaptureStdout();
            const std::string ran = eval("return (pcall(function() " + call + " end))");
            const std::string logged = ::testing::internal::GetCapturedStdout();
            if (ran == "true")
                EXPECT_EQ(logged.rfind(named + "a " + (value[0] == 'n' ? "nil" : "string") +
                                           " is not one it takes (",
                                       0),
                          0u)
                    << logged;
            else
                EXPECT_EQ(logged, "") << value;
        }
        endFrame();
    }
}

// The ends of each mask call's range, worked out from the control's nine events apart from the
// rules: the lowest mask (touch down alone), the highest (every event's bit), and one past each.
// A game's control with one handler for every event registers the highest.
struct MaskEnd
{
    const char* mask;
    // The events whose handler runs afterwards, as "sendActionsForControlEvents" tells them one by one.
    const char* heard;
    bool refused;
};

struct MaskCall
{
    // The control with handlers set up, then "%n" put in for the mask.
    const char* call;
    std::vector<MaskEnd> ends;
};

const std::map<std::string, MaskCall>& maskCalls()
{
    static const std::map<std::string, MaskCall> byName = {
        {"cc.Control:registerControlEventHandler",
         {"control:registerControlEventHandler(function(_, mask) heard[#heard + 1] = mask end, %n)",
          {{"0", "", true},
           {"1", "1", false},
           {"511", "1 2 4 8 16 32 64 128 256", false},
           {"512", "", true}}}},
        {"cc.Control:unregisterControlEventHandler",
         {"for bit = 0, 8 do control:registerControlEventHandler(function(_, mask) heard[#heard + 1] = mask "
          "end, "
          "2 ^ bit) end control:unregisterControlEventHandler(%n)",
          {{"0", "1 2 4 8 16 32 64 128 256", true},
           {"1", "2 4 8 16 32 64 128 256", false},
           {"511", "", false},
           {"512", "1 2 4 8 16 32 64 128 256", true}}}},
    };
    return byName;
}

TEST_F(HandlerNumberBindingsTest, AMaskCallTakesBothEndsOfItsRangeAndNothingPastThem)
{
    std::set<std::string> masked;
    for (const HandlerNumberRule& rule : HandlerNumberRules::all())
        if (rule.mask)
            masked.insert(rule.name);
    std::set<std::string> cased;
    for (const auto& [name, call] : maskCalls())
        cased.insert(name);
    ASSERT_EQ(masked, cased);
    for (const auto& [name, call] : maskCalls())
        for (const MaskEnd& end : call.ends)
        {
            SCOPED_TRACE(name + " " + end.mask);
            run("control = cc.Control:create() heard = {}");
            const std::string logged = logOf(call.call, end.mask);
            run("heard = {} for bit = 0, 8 do control:sendActionsForControlEvents(2 ^ bit) end");
            EXPECT_EQ(eval("return table.concat(heard, ' ')"), end.heard);
            EXPECT_EQ(logged.find(name + ": handler number " + end.mask + " is not one it takes") !=
                          std::string::npos,
                      end.refused)
                << logged;
            run("control = nil heard = nil");
            endFrame();
        }
}

// Calls a script registers or removes handlers with, by the names such calls have, that take no
// handler number (the function alone, or nothing): each with why it needs no rule.
const std::map<std::string, const char*>& callsTakingNoNumber()
{
    static const std::map<std::string, const char*> byName = {
        {"cc.EditBox:registerScriptEditBoxHandler", "the function alone; its events arrive by name"},
        {"cc.EditBox:unregisterScriptEditBoxHandler", "nothing"},
        {"cc.EventListenerFocus:registerScriptHandler", "the function alone"},
        {"cc.GLNode:registerScriptDrawHandler", "the function alone"},
        {"cc.GLNode:unregisterScriptDrawHandler", "nothing"},
        {"cc.Layer:registerScriptAccelerateHandler", "the function alone"},
        {"cc.Layer:unregisterScriptAccelerateHandler", "nothing"},
        {"cc.Layer:registerScriptKeypadHandler", "the function alone"},
        {"cc.Layer:unregisterScriptKeypadHandler", "nothing"},
        {"cc.Layer:registerScriptTouchHandler", "the function, then touch mode, priority and swallowing"},
        {"cc.Layer:unregisterScriptTouchHandler", "nothing"},
        {"cc.MenuItem:registerScriptTapHandler", "the function alone"},
        {"cc.MenuItem:unregisterScriptTapHandler", "nothing"},
        {"cc.Node:registerScriptHandler", "the function alone; its events arrive by name"},
        {"cc.Node:unregisterScriptHandler", "nothing"},
        {"cc.ScrollView:setDelegate", "nothing: it makes the view tell its handlers"},
        {"cc.TableView:setDelegate", "nothing: it makes the view tell its handlers"},
        {"cc.XMLHttpRequest:registerScriptHandler", "the function alone, told of each ready state"},
        {"cc.XMLHttpRequest:unregisterScriptHandler", "nothing"},
    };
    return byName;
}

// Walks every class a script reaches (the type tables in the Lua registry) for the functions named
// as calls that register or remove handlers: each has a rule or is listed as taking no number, so a
// new binding that takes a number cannot go without one.
TEST_F(HandlerNumberBindingsTest, EveryCallRegisteringHandlersHasARuleOrTakesNoNumber)
{
    const std::regex handlerCall("(un)?register\\w*Handler|setDelegate");
    std::set<std::string> found;
    lua_pushnil(L);
    while (lua_next(L, LUA_REGISTRYINDEX) != 0)
    {
        if (lua_type(L, -2) == LUA_TSTRING && lua_istable(L, -1))
        {
            const std::string type = lua_tostring(L, -2);
            lua_pushnil(L);
            while (lua_next(L, -2) != 0)
            {
                if (lua_type(L, -2) == LUA_TSTRING && lua_iscfunction(L, -1) &&
                    std::regex_match(lua_tostring(L, -2), handlerCall))
                    found.insert(type + ":" + lua_tostring(L, -2));
                lua_pop(L, 1);
            }
        }
        lua_pop(L, 1);
    }
    std::set<std::string> classified;
    for (const HandlerNumberRule& rule : HandlerNumberRules::all())
        classified.insert(rule.name);
    for (const auto& [name, why] : callsTakingNoNumber())
        classified.insert(name);
    std::set<std::string> unclassified;
    for (const std::string& name : found)
        if (classified.count(name) == 0)
            unclassified.insert(name);
    EXPECT_EQ(unclassified, std::set<std::string>());
    // The lists name only what is there.
    for (const std::string& name : classified)
        EXPECT_EQ(found.count(name), 1u) << name;
}

} // namespace
} // namespace tesmo::test
