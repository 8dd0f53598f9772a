#pragma once

// Shared helpers for the script runtime tests: an installed Lua engine per test, stand-ins for
// the bound classes "cc.Ref" and "cc.Node" until the binding modules exist, and small readers
// of Lua values.

#include "core/PoolManager.h"
#include "core/ScriptEngineManager.h"
#include "platform/FileFixtures.h"
#include "platform/FileUtils.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaHandleLayout.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "scripting/lua-bindings/manual/LuaTypeNames.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"
#include "support/TrackedRef.h"

#include <gtest/gtest.h>
#include <tolua++.h>

#include <span>
#include <string>
#include <typeinfo>
#include <utility>

namespace tesmo::test
{

// A node as far as these tests need one: a Ref bound under "cc.Node".
class StandInNode : public TrackedRef
{
public:
    using TrackedRef::TrackedRef;
};

// Declares "cc.Ref" and "cc.Node" (derived from "cc.Ref") in the module "cc" and maps the
// stand-in types to them, as the binding modules will for the real classes.
inline void registerStandInClasses(lua_State* L)
{
    tolua_open(L);
    tolua_usertype(L, "cc.Ref");
    tolua_usertype(L, "cc.Node");
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_module(L, "cc", 0);
    tolua_beginmodule(L, "cc");
    tolua_cclass(L, "Ref", "cc.Ref", "", nullptr);
    tolua_cclass(L, "Node", "cc.Node", "cc.Ref", nullptr);
    tolua_endmodule(L);
    tolua_endmodule(L);
    lua_settop(L, 0);
    g_luaType[typeid(TrackedRef).name()] = "cc.Ref";
    g_luaType[typeid(StandInNode).name()] = "cc.Node";
}

// Runs the chunk and gives its first result as text (tostring), or "error: <message>".
inline std::string evalString(lua_State* L, const char* code)
{
    const int top = lua_gettop(L);
    std::string result;
    if (luaL_loadstring(L, code) != 0 || lua_pcall(L, 0, 1, 0) != 0)
        result = std::string("error: ") + lua_tostring(L, -1);
    else
    {
        lua_getglobal(L, "tostring");
        lua_insert(L, -2);
        lua_call(L, 1, 1);
        size_t length = 0;
        const char* text = lua_tolstring(L, -1, &length);
        result.assign(text, length);
    }
    lua_settop(L, top);
    return result;
}

// Runs the chunk and fails the test when it raises.
inline void runLua(lua_State* L, const char* code)
{
    const int top = lua_gettop(L);
    if (luaL_loadstring(L, code) != 0 || lua_pcall(L, 0, 0, 0) != 0)
        ADD_FAILURE() << lua_tostring(L, -1) << "\nin: " << code;
    lua_settop(L, top);
}

// The number of script functions the bindings keep a reference to.
inline int functionReferenceCount(lua_State* L)
{
    lua_pushstring(L, TOLUA_REFID_FUNCTION_MAPPING);
    lua_rawget(L, LUA_REGISTRYINDEX);
    int count = 0;
    if (lua_istable(L, -1))
    {
        lua_pushnil(L);
        while (lua_next(L, -2) != 0)
        {
            ++count;
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
    return count;
}

// Every test gets a fresh Lua engine installed as the script engine, the stand-in classes,
// and a FileUtils rooted in a folder of its own.
class LuaEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FileUtils::destroyInstance();
        _engine = LuaEngine::getInstance();
        ScriptEngineManager::getInstance()->setScriptEngine(_engine);
        _stack = _engine->getLuaStack();
        L = _stack->getLuaState();
        registerStandInClasses(L);
    }

    void TearDown() override
    {
        // The engine goes first, so objects dying with the pool no longer report to it.
        ScriptEngineManager::getInstance()->removeScriptEngine();
        PoolManager::getInstance()->getCurrentPool()->clear();
        FileUtils::destroyInstance();
    }

    // A new node whose only reference belongs to the test.
    static StandInNode* newNode(std::string label = {}) { return new StandInNode(std::move(label)); }

    // Pushes the object and stores it in the global of that name.
    void setGlobalObject(const char* name, Ref* object, const char* typeName)
    {
        _stack->pushObject(object, typeName);
        lua_setglobal(L, name);
    }

    testing::TempFolder _root;
    testing::ScopedEnvironment _rootSetting{"TESMO_RESOURCE_ROOT", _root.path().c_str()};
    LuaEngine* _engine = nullptr;
    LuaStack* _stack = nullptr;
    lua_State* L = nullptr;
};

// Scripts call note(entry) to log and logged() to read the log back; errors land in the log too.
inline const std::string kScriptLogPrelude = "log = {} function note(entry) log[#log + 1] = tostring(entry) end "
                                             "function __G__TRACKBACK__(message) note('error: ' .. tostring(message)) end "
                                             "function logged() return table.concat(log, ' ') end ";

// Runs the body once with handles read from LuaJIT's memory and once through the C interface,
// naming the road in every failure; memory is read again afterwards, whatever failed.
template<class Body>
void forEachHandleRoad(Body&& body)
{
    struct ReadMemoryAgain
    {
        ~ReadMemoryAgain() { bindings::LuaHandleLayout::setEnabledForTesting(true); }
    } readMemoryAgain;
    for (const bool layoutRead : {true, false})
    {
        SCOPED_TRACE(layoutRead ? "layout read" : "C interface");
        bindings::LuaHandleLayout::setEnabledForTesting(layoutRead);
        body();
    }
}

// A script that tries to link objects into a loop of holds: what it returns, and the refusal it
// must log. The script may call links(node, holder), which gives how much setting holder as the
// node's user object adds to the holder's count (nothing when refused).
struct RefusedLinkCase
{
    const char* name;
    const char* code;
    const char* expected;
    const char* logged;
};

inline void expectRefusedLinks(lua_State* L, std::span<const RefusedLinkCase> cases)
{
    const std::string links = "local function links(node, holder) local n = holder:getReferenceCount() "
                              "node:setUserObject(holder) return holder:getReferenceCount() - n end ";
    for (const RefusedLinkCase& c : cases)
    {
        ::testing::internal::CaptureStdout();
        const std::string result = evalString(L, (links + c.code).c_str());
        const std::string output = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(c.expected, result) << c.name;
        EXPECT_NE(output.find(c.logged), std::string::npos) << c.name << ": " << output;
    }
}

} // namespace tesmo::test
