#include "scripting/lua-bindings/manual/ToluaValueRoot.h"

#include "scripting/lua-bindings/manual/LuaRegistryTable.h"

#include <cstring>

namespace
{

constexpr const char* kValueRoot = "tolua_value_root";
constexpr const char* kValueHolds = "tolua_value_holds";
constexpr const char* kUbox = "tolua_ubox";

// Pushes the root table, creating it, weak in its values, when missing.
void pushValueRoot(lua_State* L)
{
    tesmo::bindings::pushOrCreateRegistryTable(L, kValueRoot, "v");
}

void pushValueHolds(lua_State* L)
{
    tesmo::bindings::pushOrCreateRegistryTable(L, kValueHolds);
}

// holds[ptr] = the value on top of the stack, which is popped.
void setHold(lua_State* L, void* ptr)
{
    pushValueHolds(L);
    lua_pushlightuserdata(L, ptr);
    lua_pushvalue(L, -3);
    lua_rawset(L, -3);
    lua_pop(L, 2);
}

// Pushes what the root holds for the address (nil when nothing).
void pushRootValue(lua_State* L, void* ptr)
{
    pushValueRoot(L);
    lua_pushlightuserdata(L, ptr);
    lua_rawget(L, -2);
    lua_remove(L, -2);
}

// True when the user data at the index has a tolua++ class as its metatable: one tolua++ keeps
// a table of base classes for, which it reads when it pushes the address again.
bool hasClassMetatable(lua_State* L, int index)
{
    if (!lua_getmetatable(L, index))
        return false;
    lua_pushstring(L, "tolua_super");
    lua_rawget(L, LUA_REGISTRYINDEX);
    bool isClass = false;
    if (lua_istable(L, -1))
    {
        lua_pushvalue(L, -2);
        lua_rawget(L, -2);
        isClass = lua_istable(L, -1);
        lua_pop(L, 1);
    }
    lua_pop(L, 2);
    return isClass;
}

// Leaves the handle table's entry for the address as tolua++ can take it; true when the entry
// is the handle to push as it stands (it has the type's own metatable), which is then left on
// the stack.
bool settleUboxEntry(lua_State* L, void* ptr, const char* type)
{
    const int top = lua_gettop(L);
    luaL_getmetatable(L, type);
    tolua_push_ubox(L, type);
    if (!lua_istable(L, -2) || !lua_istable(L, -1))
    {
        lua_settop(L, top);
        return false;
    }
    const int metatable = top + 1;
    const int ubox = top + 2;
    lua_pushlightuserdata(L, ptr);
    lua_rawget(L, ubox);
    if (!tolua_holdsaddress(L, -1, ptr))
    {
        if (!lua_isnil(L, -1))
        {
            lua_pushlightuserdata(L, ptr);
            lua_pushnil(L);
            lua_rawset(L, ubox);
        }
        lua_settop(L, top);
        return false;
    }
    if (!hasClassMetatable(L, -1))
    {
        lua_pushvalue(L, metatable);
        lua_setmetatable(L, -2);
    }
    lua_getmetatable(L, -1);
    const bool ownClass = lua_rawequal(L, -1, metatable) != 0;
    lua_pop(L, 1);
    if (!ownClass)
    {
        lua_settop(L, top);
        return false;
    }
    lua_replace(L, metatable);
    lua_settop(L, top + 1);
    return true;
}

} // namespace

bool tolua_holdsaddress(lua_State* L, int index, void* ptr)
{
    return lua_type(L, index) == LUA_TUSERDATA && lua_objlen(L, index) >= sizeof(void*) &&
           *static_cast<void**>(lua_touserdata(L, index)) == ptr;
}

void tolua_pushusertype_checked(lua_State* L, void* ptr, const char* type)
{
    if (ptr != nullptr && type != nullptr && settleUboxEntry(L, ptr, type))
        return;
    tolua_pushusertype(L, ptr, type);
}

void tolua_value_root_open(lua_State* L)
{
    pushValueRoot(L);
    pushValueHolds(L);
    lua_pop(L, 2);
}

bool tolua_isregisteredtype(lua_State* L, const char* type)
{
    if (type == nullptr || type[0] == '\0')
        return false;
    // tolua++ records registry[metatable] = name for each class it declares, which tells its
    // metatables apart from other registry entries that happen to share the name.
    luaL_getmetatable(L, type);
    bool registered = false;
    if (lua_istable(L, -1))
    {
        lua_rawget(L, LUA_REGISTRYINDEX);
        registered = lua_type(L, -1) == LUA_TSTRING && std::strcmp(lua_tostring(L, -1), type) == 0;
    }
    lua_pop(L, 1);
    return registered;
}

void tolua_pushusertype_and_addtoroot(lua_State* L, void* ptr, const char* type)
{
    tolua_pushusertype_checked(L, ptr, type);
    pushValueRoot(L);
    lua_pushlightuserdata(L, ptr);
    lua_pushvalue(L, -3);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    lua_pushvalue(L, -1);
    setHold(L, ptr);
}

void tolua_letgo_root_value(lua_State* L, void* ptr)
{
    pushRootValue(L, ptr);
    void* block = lua_type(L, -1) == LUA_TUSERDATA ? lua_touserdata(L, -1) : nullptr;
    lua_pop(L, 1);
    if (block == nullptr)
        return;
    lua_pushlightuserdata(L, block);
    setHold(L, ptr);
}

void tolua_hold_root_value(lua_State* L, void* ptr)
{
    pushRootValue(L, ptr);
    setHold(L, ptr);
}

void* tolua_root_value_mark(lua_State* L, void* ptr)
{
    pushValueHolds(L);
    lua_pushlightuserdata(L, ptr);
    lua_rawget(L, -2);
    void* mark = lua_type(L, -1) == LUA_TLIGHTUSERDATA ? lua_touserdata(L, -1) : nullptr;
    lua_pop(L, 2);
    return mark;
}

bool tolua_pushvaluefromroot(lua_State* L, void* ptr, const char* type)
{
    if (type == nullptr)
        return false;
    pushValueRoot(L);
    lua_pushlightuserdata(L, ptr);
    lua_rawget(L, -2); // root value
    if (lua_type(L, -1) == LUA_TUSERDATA && lua_objlen(L, -1) >= sizeof(void*) &&
        *static_cast<void**>(lua_touserdata(L, -1)) == ptr && lua_getmetatable(L, -1))
    {
        luaL_getmetatable(L, type); // root value metatable wanted
        const bool same = lua_rawequal(L, -1, -2) != 0;
        lua_pop(L, 2);
        if (same)
        {
            lua_remove(L, -2);
            return true;
        }
    }
    lua_pop(L, 2);
    return false;
}

void tolua_remove_value_from_root(lua_State* L, void* ptr)
{
    pushValueRoot(L);
    lua_pushlightuserdata(L, ptr);
    lua_pushnil(L);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    lua_pushnil(L);
    setHold(L, ptr);
}

bool tolua_isvalueinroot(lua_State* L, int index)
{
    if (lua_type(L, index) != LUA_TUSERDATA)
        return false;
    index = index > 0 || index <= LUA_REGISTRYINDEX ? index : lua_gettop(L) + index + 1;
    void* const* slot = static_cast<void* const*>(lua_touserdata(L, index));
    if (lua_objlen(L, index) < sizeof(void*) || *slot == nullptr)
        return false;
    pushValueRoot(L);
    lua_pushlightuserdata(L, *slot);
    lua_rawget(L, -2);
    const bool held = lua_rawequal(L, -1, index) != 0;
    lua_pop(L, 2);
    return held;
}

void tolua_push_ubox(lua_State* L, const char* type)
{
    if (type != nullptr)
        luaL_getmetatable(L, type);
    else
        lua_pushnil(L);
    if (lua_istable(L, -1))
    {
        lua_pushstring(L, kUbox);
        lua_rawget(L, -2);
        lua_remove(L, -2);
    }
    if (lua_istable(L, -1))
        return;
    lua_pop(L, 1);
    lua_pushstring(L, kUbox);
    lua_rawget(L, LUA_REGISTRYINDEX);
}
