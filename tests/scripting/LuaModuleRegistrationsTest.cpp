/*
 * Checks how native Lua modules get registered, first with made-up modules on a bare state and
 * then through LuaStack::create(). The made-up modules append to one shared string, so the order
 * of the calls and the stack each module met can be read back as text. The later tests look at the
 * real table's first and last entries, at the type map that stack creation empties, and at a
 * repeated run of the studio module.
 */
#include "scripting/lua-bindings/manual/LuaModuleRegistrations.h"

#include "scripting/lua-bindings/auto/studio/lua_tesmo_studio_auto.hpp"

#include "scripting/LuaTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace tesmo::test
{
namespace
{

std::string s_seen;

// Records its name and whether the global table was on top of the stack, then leaves clutter.
template<char Name>
int recordingModule(lua_State* L)
{
    s_seen += Name;
    // The height test comes first because index -1 is only valid on a stack that holds something.
    // With the globals on top, module 'a' adds "ag ", otherwise "a? ".
    s_seen += lua_gettop(L) >= 1 && lua_rawequal(L, -1, LUA_GLOBALSINDEX) ? "g " : "? ";
    lua_pushinteger(L, 1);
    lua_newtable(L);
    return 1;
}

int failingModule(lua_State* L)
{
    return luaL_error(L, "cannot register");
}

TEST(LuaModuleRegistrations, ModulesRegisterInOrderWithTheGlobalTableOnTop)
{
    const LuaModuleRegistration registrations[] = {
        {"first", recordingModule<'a'>},
        {"not built yet", nullptr},
        {"failing", failingModule},
        {"second", recordingModule<'b'>},
    };
    lua_State* L = luaL_newstate();
    lua_pushstring(L, "caller's");
    s_seen.clear();
    ::testing::internal::CaptureStdout();
    registerLuaModules(L, registrations);
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(s_seen, "ag bg ");
    EXPECT_NE(output.find("failed to register the script module failing: cannot register"),
              std::string::npos);
    // Only the caller's string may remain: the values each recording module left and the error of
    // the failing one have to be gone.
    ASSERT_EQ(lua_gettop(L), 1);
    EXPECT_STREQ(lua_tostring(L, 1), "caller's");
    lua_close(L);
}

TEST(LuaModuleRegistrations, TheTableEndsWithTheHandlerRegistry)
{
    const auto registrations = luaModuleRegistrations();
    ASSERT_FALSE(registrations.empty());
    EXPECT_STREQ(registrations.front().name, "register_all_tesmo");
    EXPECT_STREQ(registrations.back().name, "tolua_script_handler_mgr_open");
    EXPECT_NE(registrations.back().registerModule, nullptr);
}

TEST(LuaModuleRegistrations, TheStackEmptiesTheTypeMapBeforeRegistering)
{
    // Plants a made-up entry, so its absence after create() shows that the map was emptied.
    g_luaType["N5tesmo5StaleE"] = "cc.Stale";
    LuaStack* stack = LuaStack::create();
    EXPECT_EQ(g_luaType.count("N5tesmo5StaleE"), 0u);
    EXPECT_EQ(evalString(stack->getLuaState(), "return type(ScriptHandlerMgr.getInstance)"), "function");
    PoolManager::getInstance()->getCurrentPool()->clear();
}

TEST(LuaModuleRegistrations, TheStudioModuleIsAGlobalTableAndLeavesTheStackAsFound)
{
    LuaStack* stack = LuaStack::create();
    lua_State* L = stack->getLuaState();
    EXPECT_EQ(evalString(L, "return type(ccs)"), "table");
    EXPECT_EQ(evalString(L, "return ccs.ArmatureData == debug.getregistry()['ccs.ArmatureData']"), "true");
    EXPECT_EQ(evalString(L, "return type(ccs.Armature)"), "table");
    EXPECT_EQ(evalString(L, "return type(ccs.ActionObject)"), "table") << "the studio classes live in it";
    EXPECT_EQ(evalString(L, "return type(ccs.GUIReader)"), "table") << "the studio classes are bound under it";
    const int top = lua_gettop(L);
    lua_pushstring(L, "caller's");
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    // The function answers 1, yet the stack still holds just the two values pushed here, so a
    // direct call leaves no result behind.
    EXPECT_EQ(register_all_tesmo_studio(L), 1);
    EXPECT_EQ(lua_gettop(L), top + 2);
    EXPECT_TRUE(lua_rawequal(L, -1, LUA_GLOBALSINDEX));
    EXPECT_STREQ(lua_tostring(L, -2), "caller's");
    lua_settop(L, top);
    EXPECT_EQ(evalString(L, "return type(ccs)"), "table") << "a second run keeps the module";
    PoolManager::getInstance()->getCurrentPool()->clear();
}

} // namespace
} // namespace tesmo::test
