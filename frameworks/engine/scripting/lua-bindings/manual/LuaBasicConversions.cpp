#include "scripting/lua-bindings/manual/LuaBasicConversions.h"

#include "core/Log.h"
#include "scripting/lua-bindings/manual/ToluaValueRoot.h"

using namespace tesmo;

bool luaval_is_usertype(lua_State* L, int lo, const char* type, int def)
{
    if (L == nullptr)
        return false;
    const int slot = luaconv::stackSlot(L, lo);
    if (slot == 0)
        return def != 0 && lo > lua_gettop(L);
    if (lua_isnil(L, slot))
        return true;
    if (type == nullptr)
        return false;
    // tolua++ puts the instance in place of a table standing for one: test a copy.
    lua_pushvalue(L, slot);
    tolua_Error error{};
    const bool matches = tolua_isusertype(L, lua_gettop(L), type, 0, &error) != 0;
    lua_pop(L, 1);
    return matches;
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

void logInvalidNativeObject(lua_State* L, int slot)
{
    tolua_typename(L, slot);
    log("lua: ERROR: luaval_to_object: Invalid Native Object, a %s that no longer exists", lua_tostring(L, -1));
    lua_pop(L, 1);
}

} // namespace tesmo::luaconv
