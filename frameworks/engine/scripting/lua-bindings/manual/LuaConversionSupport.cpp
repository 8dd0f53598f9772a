/*
 * Resolves stack indices and moves single values between Lua and C++. Pushing a value changes what
 * a negative index names, so an index is resolved by stackSlot before the helpers that take a slot
 * push anything. The typed setters push their value and pass on to setField, which expects the
 * target table directly beneath it.
 */
#include "scripting/lua-bindings/manual/LuaConversionSupport.h"

namespace tesmo::luaconv
{

int stackSlot(lua_State* L, int index)
{
    const int top = lua_gettop(L);
    if (index > 0)
        return index <= top ? index : 0;
    // With three values on the stack, -1 gives 3 and -3 gives 1, while -4 fails the last test and
    // gives 0.
    if (index < 0 && index > LUA_REGISTRYINDEX && top + index + 1 >= 1)
        return top + index + 1;
    return 0;
}

bool readNumber(lua_State* L, int slot, double* out)
{
    if (lua_isnumber(L, slot) == 0)
        return false;
    *out = lua_tonumber(L, slot);
    return true;
}

bool isText(lua_State* L, int slot)
{
    const int type = lua_type(L, slot);
    return type == LUA_TSTRING || type == LUA_TNUMBER;
}

std::string readText(lua_State* L, int slot)
{
    lua_pushvalue(L, slot);
    size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    // The text is copied before the pop, because Lua may collect the string once it has left the
    // stack.
    std::string result = text != nullptr ? std::string(text, length) : std::string();
    lua_pop(L, 1);
    return result;
}

int arrayLength(lua_State* L, int tableSlot)
{
    const size_t length = lua_objlen(L, tableSlot);
    constexpr int kLargest = std::numeric_limits<int>::max();
    return length < static_cast<size_t>(kLargest) ? static_cast<int>(length) : kLargest;
}

// The pushed value stays on the stack, so the caller has to pop it.
int pushField(lua_State* L, int tableSlot, const char* key)
{
    lua_getfield(L, tableSlot, key);
    return lua_gettop(L);
}

double fieldNumber(lua_State* L, int tableSlot, const char* key)
{
    lua_getfield(L, tableSlot, key);
    const double value = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return value;
}

void setField(lua_State* L, const char* key)
{
    // The stack goes from table, value to table, key, value, the order lua_rawset needs with the
    // table at -3.
    lua_pushstring(L, key);
    lua_insert(L, -2);
    lua_rawset(L, -3);
}

void setNumberField(lua_State* L, const char* key, double value)
{
    lua_pushnumber(L, value);
    setField(L, key);
}

void setStringField(lua_State* L, const char* key, const std::string& value)
{
    lua_pushlstring(L, value.data(), value.size());
    setField(L, key);
}

void setBooleanField(lua_State* L, const char* key, bool value)
{
    lua_pushboolean(L, value ? 1 : 0);
    setField(L, key);
}

} // namespace tesmo::luaconv
