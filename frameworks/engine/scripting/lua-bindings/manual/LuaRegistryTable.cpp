/*
 * Finds a named table in the Lua registry, or creates and stores it, so that later calls with that
 * name share it; either way one table stays on the stack.
 */
#include "scripting/lua-bindings/manual/LuaRegistryTable.h"

namespace tesmo::bindings
{

void pushOrCreateRegistryTable(lua_State* L, const char* name, const char* weakMode)
{
    lua_pushstring(L, name);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1))
        return;
    lua_pop(L, 1);
    lua_newtable(L);
    if (weakMode != nullptr)
    {
        lua_createtable(L, 0, 1);
        lua_pushstring(L, weakMode);
        lua_setfield(L, -2, "__mode");
        lua_setmetatable(L, -2);
    }
    lua_pushstring(L, name);
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

} // namespace tesmo::bindings
