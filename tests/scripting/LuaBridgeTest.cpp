/*
 * Keeps Lua functions alive under integer ids and calls them from C++ by those ids. Retaining the
 * same function again returns its id and raises its count; pushing or executing by id then finds
 * the function. Around these calls the tests put a marker string on the stack to see what is left
 * there.
 */
#include "scripting/lua-bindings/manual/LuaBridge.h"

#include "scripting/LuaTestSupport.h"

#include <gtest/gtest.h>

namespace tesmo::test
{
namespace
{

class LuaBridgeTest : public LuaEngineTest
{
};

TEST_F(LuaBridgeTest, TheStackOpensTheBridgeState)
{
    EXPECT_EQ(LuaBridge::getLuaState(), L);
    EXPECT_EQ(LuaBridge::getStack(), _stack);
}

TEST_F(LuaBridgeTest, RetainingCountsPerFunction)
{
    runLua(L, "f = function() return 'f' end g = function() end");
    lua_pushstring(L, "below");
    lua_getglobal(L, "f");
    int count = 0;
    const int first = LuaBridge::retainLuaFunction(L, -1, &count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(LuaBridge::retainLuaFunction(L, -1, &count), first);
    EXPECT_EQ(count, 2);
    lua_getglobal(L, "g");
    EXPECT_EQ(LuaBridge::retainLuaFunction(L, -1, nullptr), first + 1);
    lua_pushinteger(L, 3);
    // A value that is no function gets 0, the id that executeFunctionById also answers with 0
    // further down.
    EXPECT_EQ(LuaBridge::retainLuaFunction(L, -1, &count), 0);
    // The marker, f, g and the number are all still there: retaining pops nothing.
    EXPECT_EQ(lua_gettop(L), 4);
    lua_settop(L, 0);

    // On success the result is the stack index of the function, -1 for the top. The id table lies
    // beneath it, hence two values.
    ASSERT_EQ(LuaBridge::pushLuaFunctionById(first), -1);
    ASSERT_EQ(lua_gettop(L), 2);
    EXPECT_TRUE(lua_istable(L, 1));
    EXPECT_EQ(_stack->executeFunction(0), 0);
    lua_settop(L, 0);
}

TEST_F(LuaBridgeTest, UnknownIdsLeaveTheStackAlone)
{
    lua_pushstring(L, "below");
    EXPECT_EQ(LuaBridge::pushLuaFunctionById(424242), 0); // no id table yet
    runLua(L, "f = function() end");
    lua_getglobal(L, "f");
    LuaBridge::retainLuaFunction(L, -1, nullptr);
    lua_pop(L, 1);
    EXPECT_EQ(LuaBridge::pushLuaFunctionById(424242), 0);
    EXPECT_EQ(lua_gettop(L), 1);
    lua_settop(L, 0);
}

TEST_F(LuaBridgeTest, CallingByIdLeavesTheStackAsItWas)
{
    // f notes what it was called with and returns 5, so a result of 0 can only mean that no call
    // succeeded.
    runLua(L, "seen = {} f = function(t) seen[#seen + 1] = t and t.result or 'none' return 5 end "
              "broken = function() error('broken') end");
    lua_getglobal(L, "f");
    const int f = LuaBridge::retainLuaFunction(L, -1, nullptr);
    lua_getglobal(L, "broken");
    const int broken = LuaBridge::retainLuaFunction(L, -1, nullptr);
    lua_settop(L, 0);
    lua_pushstring(L, "below");

    const LuaValueDict argument = {{"result", LuaValue::stringValue("close")}};
    EXPECT_EQ(LuaBridge::executeFunctionById(f, &argument), 5);
    EXPECT_EQ(LuaBridge::executeFunctionById(f, nullptr), 5);
    EXPECT_EQ(LuaBridge::executeFunctionById(broken, nullptr), 0);
    EXPECT_EQ(LuaBridge::executeFunctionById(0, &argument), 0);
    EXPECT_EQ(LuaBridge::executeFunctionById(424242, &argument), 0);
    ASSERT_EQ(lua_gettop(L), 1);
    EXPECT_STREQ(lua_tostring(L, 1), "below");
    lua_settop(L, 0);
    // Exactly two calls reached f, first with the dictionary and then without an argument.
    EXPECT_EQ(evalString(L, "return table.concat(seen, ' ')"), "close none");
}

} // namespace
} // namespace tesmo::test
