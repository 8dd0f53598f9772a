// A generated binding whose callback argument no script function can fill says so, once per binding
// in a Lua state, when a script hands it a function. The bindings are those the generator recorded
// while registering them; a name the hand-written additions took over is theirs, and reads its function.

#include "scripting/BindingTestSupport.h"

#include "scripting/lua-bindings/manual/UnreadCallbacks.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tesmo::test
{
namespace
{

using bindings::UnreadCallbacks;

class UnreadCallbackBindingsTest : public BindingTest
{
protected:
    // The generated function the class table holds under the site's name, pushed; false (nothing
    // pushed) when the name holds another function.
    bool pushGenerated(const UnreadCallbacks::Site& site)
    {
        luaL_getmetatable(L, site.luaType);
        if (!lua_istable(L, -1))
        {
            lua_pop(L, 1);
            return false;
        }
        lua_pushstring(L, site.luaName);
        lua_rawget(L, -2);
        lua_remove(L, -2);
        if (lua_tocfunction(L, -1) == site.binding)
            return true;
        lua_pop(L, 1);
        return false;
    }

    // Calls the function on top with the class table for self, a script function at the site's
    // position and nil elsewhere; what the call logged.
    std::string callWithFunction(const UnreadCallbacks::Site& site)
    {
        const int top = lua_gettop(L) - 1;
        lua_pushvalue(L, -1);
        luaL_getmetatable(L, site.luaType);
        for (int position = 2; position <= site.arguments + 1; ++position)
        {
            if (position == site.position)
                luaL_dostring(L, "return function() error('an unread callback was called') end");
            else
                lua_pushnil(L);
        }
        ::testing::internal::CaptureStdout();
        const int status = lua_pcall(L, site.arguments + 1, 0, 0);
        const std::string output = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(status, 0) << (status != 0 ? lua_tostring(L, -1) : "");
        lua_settop(L, top + 1);
        return output;
    }
};

TEST_F(UnreadCallbackBindingsTest, EveryGeneratedBindingGivenAFunctionItNeverCallsSaysSoOnce)
{
    std::set<std::string> told;
    std::set<std::string> takenOver;
    for (const UnreadCallbacks::Site& site : UnreadCallbacks::sites())
    {
        const std::string call = std::string(site.luaType) + ":" + site.luaName;
        SCOPED_TRACE(call + " position " + std::to_string(site.position));
        if (!pushGenerated(site))
        {
            takenOver.insert(call);
            continue;
        }
        UnreadCallbacks::forgetToldForTesting(L);
        const std::string first = callWithFunction(site);
        const std::string line = "tesmo: " + call + ": the script function given is never called; ";
        EXPECT_EQ(first.rfind(line, 0), 0u) << first;
        EXPECT_EQ(first.find(line, 1), std::string::npos) << first;
        // Once a run: the same call again says nothing.
        EXPECT_EQ(callWithFunction(site).find(line), std::string::npos);
        lua_pop(L, 1);
        told.insert(call);
        endFrame();
    }
    // The callers the games met, among them.
    for (const char* call : {"cc.EventDispatcher:addCustomEventListener", "cc.Node:setOnEnterCallback",
                             "cc.Node:setOnExitCallback", "cc.AssetsManager:create"})
        EXPECT_EQ(told.count(call), 1u) << call;
    EXPECT_GE(told.size(), 10u);
    EXPECT_EQ(takenOver.count("ccui.Widget:addTouchEventListener"), 1u);
}

TEST_F(UnreadCallbackBindingsTest, NoFunctionGivenSaysNothing)
{
    UnreadCallbacks::forgetToldForTesting(L);
    ::testing::internal::CaptureStdout();
    run("local n = cc.Node:create() n:setOnEnterCallback(nil) n:setOnExitCallback(7) "
        "cc.Director:getInstance():getEventDispatcher():addCustomEventListener('x', nil)");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST_F(UnreadCallbackBindingsTest, TheListenerADeveloperMeetsFirstNamesWhatWorksInstead)
{
    UnreadCallbacks::forgetToldForTesting(L);
    ::testing::internal::CaptureStdout();
    run("local d = cc.Director:getInstance():getEventDispatcher() "
        "d:addCustomEventListener('director_after_draw', function() end) "
        "d:addCustomEventListener('director_after_update', function() end)");
    EXPECT_EQ(
        ::testing::internal::GetCapturedStdout(),
        "tesmo: cc.EventDispatcher:addCustomEventListener: the script function given is never called; listen "
        "with cc.EventListenerCustom:create(name, function) and addEventListenerWithFixedPriority(listener, "
        "1)\n");
}

} // namespace
} // namespace tesmo::test
