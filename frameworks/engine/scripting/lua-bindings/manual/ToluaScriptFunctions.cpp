#include "scripting/lua-bindings/manual/ToluaScriptFunctions.h"

#include "core/Log.h"

#include <tolua++.h>

#include <initializer_list>

namespace tesmo::bindings
{

void ToluaScriptFunctions::install(lua_State* L)
{
    lua_getglobal(L, "tolua");
    if (!lua_istable(L, -1))
    {
        lua_pop(L, 1);
        return;
    }
    lua_pushcfunction(L, takeOwnership);
    lua_setfield(L, -2, "takeownership");
    lua_pushcfunction(L, releaseOwnership);
    lua_setfield(L, -2, "releaseownership");
    lua_pushcfunction(L, inherit);
    lua_setfield(L, -2, "inherit");
    // tolua++'s own read the top of the stack, which is not theirs to read when called bare.
    for (const char* name : {"type", "getpeer"})
    {
        lua_getfield(L, -1, name);
        if (lua_iscfunction(L, -1))
        {
            lua_pushcclosure(L, firstArgumentOnly, 1);
            lua_setfield(L, -2, name);
        }
        else
            lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

// Only what Lua's collector already owns (a socket, a reader made with "new") stays its own;
// anything else would be freed by the collector under whoever really owns it.
int ToluaScriptFunctions::takeOwnership(lua_State* L)
{
    const bool owned = ownedByCollector(L, 1);
    if (!owned)
        refuse(L, "takeownership", "only Lua's own objects are collected, engine objects live by reference counting");
    lua_pushboolean(L, owned);
    return 1;
}

// What the collector owns has no other owner, so letting go of it would leak it for good.
int ToluaScriptFunctions::releaseOwnership(lua_State* L)
{
    if (ownedByCollector(L, 1))
        refuse(L, "releaseownership", "nothing else would free it");
    lua_pushboolean(L, 0);
    return 1;
}

int ToluaScriptFunctions::inherit(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    const int instance = lua_type(L, 2);
    if (instance != LUA_TUSERDATA && instance != LUA_TNIL && instance != LUA_TNONE)
        luaL_typerror(L, 2, "userdata");
    lua_settop(L, 2);
    lua_pushliteral(L, ".c_instance");
    lua_pushvalue(L, 2);
    lua_rawset(L, 1);
    return 0;
}

int ToluaScriptFunctions::firstArgumentOnly(lua_State* L)
{
    lua_settop(L, 1);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, 1, 1);
    return 1;
}

// True when tolua++'s collector table holds the handle under its own metatable.
bool ToluaScriptFunctions::ownedByCollector(lua_State* L, int handle)
{
    if (lua_type(L, handle) != LUA_TUSERDATA || lua_objlen(L, handle) < sizeof(void*))
        return false;
    void* address = *static_cast<void**>(lua_touserdata(L, handle));
    const int top = lua_gettop(L);
    lua_getfield(L, LUA_REGISTRYINDEX, "tolua_gc");
    bool owned = false;
    if (lua_istable(L, -1) && lua_getmetatable(L, handle))
    {
        lua_pushlightuserdata(L, address);
        lua_rawget(L, -3);
        owned = lua_rawequal(L, -1, -2) != 0;
    }
    lua_settop(L, top);
    return owned;
}

void ToluaScriptFunctions::refuse(lua_State* L, const char* function, const char* reason)
{
    tolua_typename(L, 1);
    log("tolua.%s(%s) refused: %s", function, lua_tostring(L, -1), reason);
    lua_pop(L, 1);
}

} // namespace tesmo::bindings
