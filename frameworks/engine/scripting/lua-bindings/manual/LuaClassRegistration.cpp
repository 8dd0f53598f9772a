#include "scripting/lua-bindings/manual/LuaClassRegistration.h"

#include <tolua++.h>

#include <array>
#include <cstring>
#include <string>

namespace tesmo::bindings
{

namespace
{

constexpr const char* kCommonClass = "tolua_commonclass";
constexpr const char* kEventsKey = "tesmo.classEvents";
// tolua++ keeps at most this much of a type name after "const ".
constexpr std::size_t kLongestTypeName = 120;

// The events tolua++ gives every class metatable, as its common class holds them.
constexpr std::array<const char*, 11> kEvents = {"__index", "__newindex", "__call", "__add", "__sub", "__mul",
                                                 "__div",   "__lt",       "__le",   "__eq",  "__gc"};

// Pushes a list of the event names, each followed by tolua's function for it, made on the first
// call; nothing when tolua++ is not open.
bool pushEvents(lua_State* L)
{
    lua_getfield(L, LUA_REGISTRYINDEX, kEventsKey);
    if (lua_istable(L, -1))
        return true;
    lua_pop(L, 1);
    luaL_getmetatable(L, kCommonClass);
    if (!lua_istable(L, -1))
    {
        lua_pop(L, 1);
        return false;
    }
    lua_createtable(L, static_cast<int>(2 * kEvents.size()), 0);
    int slot = 0;
    for (const char* event : kEvents)
    {
        lua_pushstring(L, event);
        lua_pushvalue(L, -1);
        lua_rawget(L, -4);
        if (!lua_iscfunction(L, -1))
        {
            lua_pop(L, 4);
            return false;
        }
        lua_rawseti(L, -3, slot + 2);
        lua_rawseti(L, -2, slot + 1);
        slot += 2;
    }
    lua_remove(L, -2);
    lua_pushvalue(L, -1);
    lua_setfield(L, LUA_REGISTRYINDEX, kEventsKey);
    return true;
}

bool isRegistered(lua_State* L, const char* type)
{
    luaL_getmetatable(L, type);
    const bool registered = !lua_isnil(L, -1);
    lua_pop(L, 1);
    return registered;
}

// Whether the class can be made here exactly as tolua++ would make it.
bool canRegisterDirectly(lua_State* L, const std::string& type, const std::string& base)
{
    if (type.size() > kLongestTypeName || base.size() > kLongestTypeName)
        return false;
    if (isRegistered(L, type.c_str()) || isRegistered(L, ("const " + type).c_str()))
        return false;
    return base.empty() || (isRegistered(L, base.c_str()) && isRegistered(L, ("const " + base).c_str()));
}

// Pushes a new metatable of the type with room for `slots` entries, holding tolua's events and
// registered both ways, as tolua++ registers its metatables. The events list is at `events`.
void pushNewMetatable(lua_State* L, const std::string& type, int slots, int events)
{
    lua_createtable(L, 0, slots);
    for (int slot = 1; slot <= static_cast<int>(2 * kEvents.size()); slot += 2)
    {
        lua_rawgeti(L, events, slot);
        lua_rawgeti(L, events, slot + 1);
        lua_rawset(L, -3);
    }
    lua_pushvalue(L, -1);
    lua_setfield(L, LUA_REGISTRYINDEX, type.c_str());
    lua_pushvalue(L, -1);
    lua_pushlstring(L, type.data(), type.size());
    lua_rawset(L, LUA_REGISTRYINDEX);
}

// The number of class tables from the one at the index up to tolua's common class, which has no
// metatable: a class has twice as many super classes, its const type as many.
int chainLength(lua_State* L, int table)
{
    constexpr int kLongestChain = 64;
    int length = 0;
    lua_pushvalue(L, table);
    while (length < kLongestChain && lua_getmetatable(L, -1))
    {
        lua_remove(L, -2);
        ++length;
    }
    lua_pop(L, 1);
    return length;
}

// Makes the super-class table of the metatable at `metatable`, with room for `size` entries:
// `first` (and `second`, unless null) as super classes, then every super class of the type
// `inherited`, as tolua++ does.
void makeSupers(lua_State* L, int supers, int metatable, int size, const char* first, const char* second,
                const std::string& inherited)
{
    luaL_getmetatable(L, inherited.c_str());
    if (lua_isnil(L, -1))
        lua_pushnil(L);
    else
        lua_rawget(L, supers);
    const int inheritedSupers = lua_gettop(L);
    const bool inherits = lua_istable(L, inheritedSupers);
    lua_createtable(L, 0, size);
    lua_pushstring(L, first);
    lua_pushboolean(L, 1);
    lua_rawset(L, -3);
    if (second != nullptr)
    {
        lua_pushstring(L, second);
        lua_pushboolean(L, 1);
        lua_rawset(L, -3);
    }
    if (inherits)
    {
        lua_pushnil(L);
        while (lua_next(L, inheritedSupers) != 0)
        {
            lua_pushvalue(L, -2);
            lua_insert(L, -2);
            lua_rawset(L, -4);
        }
    }
    lua_pushvalue(L, metatable);
    lua_insert(L, -2);
    lua_rawset(L, supers);
    lua_pop(L, 1);
}

// Gives the metatable at `metatable` the one at `parent` as its metatable, and the parent's table
// of boxed objects (a new one, weak in its values, when the parent has none).
void inherit(lua_State* L, int metatable, int parent)
{
    lua_pushliteral(L, "tolua_ubox");
    lua_pushvalue(L, -1);
    lua_rawget(L, parent);
    if (lua_isnil(L, -1))
    {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_createtable(L, 0, 1);
        lua_pushliteral(L, "__mode");
        lua_pushliteral(L, "v");
        lua_rawset(L, -3);
        lua_setmetatable(L, -2);
    }
    lua_rawset(L, metatable);
    lua_pushvalue(L, parent);
    lua_setmetatable(L, metatable);
}

void setCollector(lua_State* L, int metatable, lua_CFunction collector)
{
    lua_pushliteral(L, ".collector");
    lua_pushcfunction(L, collector);
    lua_rawset(L, metatable);
}

} // namespace

void registerClass(lua_State* L, const char* name, const char* type, const char* base,
                   lua_CFunction collector, int functionCount)
{
    const std::string typeName = type;
    const std::string baseName = base != nullptr ? base : "";
    const int top = lua_gettop(L);
    if (!canRegisterDirectly(L, typeName, baseName) || !pushEvents(L))
    {
        lua_settop(L, top);
        tolua_usertype(L, type);
        tolua_cclass(L, name, type, base, collector);
        return;
    }
    const int events = lua_gettop(L);
    const std::string constType = "const " + typeName;
    const std::string constBase = "const " + baseName;
    const int ownSlots = static_cast<int>(kEvents.size()) + 1 + (collector != nullptr ? 1 : 0);
    pushNewMetatable(L, constType, ownSlots, events);
    const int constMetatable = lua_gettop(L);
    pushNewMetatable(L, typeName, ownSlots + functionCount, events);
    const int metatable = lua_gettop(L);
    lua_getfield(L, LUA_REGISTRYINDEX, "tolua_super");
    const int supers = lua_gettop(L);

    // The class is its const type, and everything its base is; the const type is the base's.
    luaL_getmetatable(L, baseName.empty() ? kCommonClass : base);
    const int parent = lua_gettop(L);
    const int baseLength = baseName.empty() ? 0 : chainLength(L, parent);
    makeSupers(L, supers, metatable, 2 + 2 * baseLength, constType.c_str(), base, baseName);
    inherit(L, metatable, parent);
    inherit(L, constMetatable, metatable);
    makeSupers(L, supers, constMetatable, 1 + baseLength, constBase.c_str(), nullptr, constBase);

    if (collector != nullptr)
    {
        setCollector(L, metatable, collector);
        setCollector(L, constMetatable, collector);
    }
    lua_pushstring(L, name);
    lua_pushvalue(L, metatable);
    lua_rawset(L, top);
    lua_settop(L, top);
}

} // namespace tesmo::bindings
