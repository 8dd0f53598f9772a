#include "scripting/lua-bindings/manual/LuaOwnedObjects.h"

namespace tesmo::bindings
{

namespace
{

constexpr const char* kHandleTable = "tolua_ubox";

// Pushes the table of handles of the class of the user data at position 1: its metatable's
// own, else tolua++'s shared one.
void pushHandleTable(lua_State* L)
{
    if (lua_getmetatable(L, 1))
    {
        lua_pushstring(L, kHandleTable);
        lua_rawget(L, -2);
        lua_remove(L, -2);
        if (lua_istable(L, -1))
            return;
        lua_pop(L, 1);
    }
    lua_pushstring(L, kHandleTable);
    lua_rawget(L, LUA_REGISTRYINDEX);
}

} // namespace

void forgetHandle(lua_State* L, void* address)
{
    pushHandleTable(L);
    if (lua_istable(L, -1))
    {
        lua_pushlightuserdata(L, address);
        lua_rawget(L, -2);
        const bool ours = lua_rawequal(L, -1, 1) != 0;
        lua_pop(L, 1);
        if (ours)
        {
            lua_pushlightuserdata(L, address);
            lua_pushnil(L);
            lua_rawset(L, -3);
        }
    }
    lua_pop(L, 1);
    *static_cast<void**>(lua_touserdata(L, 1)) = nullptr;
}

} // namespace tesmo::bindings
