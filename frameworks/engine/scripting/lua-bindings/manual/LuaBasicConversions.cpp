#include "scripting/lua-bindings/manual/LuaBasicConversions.h"

#include "core/Log.h"
#include "scripting/lua-bindings/manual/ToluaValueRoot.h"

#include <string>

using namespace tesmo;

bool luaval_is_usertype(lua_State* L, int lo, const char* type, int def)
{
    if (L == nullptr)
        return false;
    const int slot = luaconv::stackSlot(L, lo);
    if (slot == 0)
        return def != 0 && lo > lua_gettop(L);
    return luaconv::handleOfType(L, slot, type, nullptr);
}

namespace tesmo::luaconv
{

void* heldAddress(lua_State* L, int slot)
{
    const int type = lua_type(L, slot);
    if (type != LUA_TUSERDATA && type != LUA_TTABLE)
        return nullptr;
    lua_pushvalue(L, slot);
    const int copy = lua_gettop(L);
    void* address = nullptr;
    // A light user datum or a foreign one too small to hold an address holds none.
    if (type == LUA_TTABLE || lua_objlen(L, copy) >= sizeof(void*))
        address = tolua_tousertype(L, copy, nullptr);
    lua_pop(L, 1);
    return address;
}

void pushHandle(lua_State* L, int slot)
{
    lua_pushvalue(L, slot);
    if (!lua_istable(L, -1))
        return;
    lua_pushliteral(L, ".c_instance");
    lua_gettable(L, -2);
    if (!lua_isuserdata(L, -1))
    {
        lua_pop(L, 1);
        lua_pushboolean(L, 0);
    }
    lua_replace(L, -2);
}

bool handleOfType(lua_State* L, int slot, const char* type, void** address)
{
    if (lua_isnil(L, slot))
    {
        if (address != nullptr)
            *address = nullptr;
        return true;
    }
    if (type == nullptr)
        return false;
    pushHandle(L, slot);
    const int handle = lua_gettop(L);
    tolua_Error error{};
    const bool matches = tolua_isusertype(L, handle, type, 0, &error) != 0;
    if (matches && address != nullptr)
        *address = heldAddress(L, handle);
    lua_pop(L, 1);
    return matches;
}

Ref* heldObjectOfType(lua_State* L, int slot, const char* type)
{
    if (lua_type(L, slot) != LUA_TUSERDATA || !luaval_is_usertype(L, slot, type, 0))
        return nullptr;
    return static_cast<Ref*>(heldAddress(L, slot));
}

void pushRef(lua_State* L, Ref* object, const char* type)
{
    toluafix_pushusertype_ccobject(L, static_cast<int>(object->_ID), &object->_luaID, object, type);
}

void pushPlainObject(lua_State* L, void* object, const char* type)
{
    // tolua++ pushes nothing for a type it does not know; nil keeps the count of results.
    if (!tolua_isregisteredtype(L, type))
    {
        lua_pushnil(L);
        return;
    }
    tolua_pushusertype_checked(L, object, type);
}

namespace
{

// How far up a conversion looks for the script line behind it: the binding and whatever native
// call (a pcall, a handler) stands between them take a level each.
constexpr int kLevelsToScriptLine = 16;

// "file:line: " of the innermost level running script code, or "" when none is near.
std::string scriptPosition(lua_State* L)
{
    lua_Debug frame{};
    for (int level = 0; level < kLevelsToScriptLine && lua_getstack(L, level, &frame) == 1; ++level)
    {
        if (lua_getinfo(L, "Sl", &frame) != 0 && frame.currentline > 0)
            return std::string(frame.short_src) + ":" + std::to_string(frame.currentline) + ": ";
    }
    return {};
}

} // namespace

void logInvalidNativeObject(lua_State* L, int slot)
{
    const std::string position = scriptPosition(L);
    tolua_typename(L, slot);
    log("lua: ERROR: %sluaval_to_object: Invalid Native Object, a %s that no longer exists", position.c_str(),
        lua_tostring(L, -1));
    lua_pop(L, 1);
}

} // namespace tesmo::luaconv
