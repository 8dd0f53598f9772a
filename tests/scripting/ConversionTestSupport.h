#pragma once

// Helpers for the tests of the value conversions: Lua values made by running Lua code on the
// engine's own state, and a canonical text of Lua values to compare them with.

#include "core/Value.h"
#include "scripting/LuaTestSupport.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace tesmo
{

// Readable failures for Values.
inline void PrintTo(const Value& value, std::ostream* out)
{
    *out << value.getDescription();
}

} // namespace tesmo

namespace tesmo::test
{

// "[1]=…" for number keys and "name=…" for string keys, sorted; numbers as Lua writes them,
// strings quoted, user data as its tolua++ type.
inline std::string describeLuaValue(lua_State* L, int index, int depth = 0)
{
    index = index > 0 ? index : lua_gettop(L) + index + 1;
    switch (lua_type(L, index))
    {
    case LUA_TNIL:
        return "nil";
    case LUA_TNONE:
        return "none";
    case LUA_TBOOLEAN:
        return lua_toboolean(L, index) ? "true" : "false";
    case LUA_TNUMBER:
    {
        lua_pushvalue(L, index);
        std::string text = lua_tostring(L, -1);
        lua_pop(L, 1);
        return text;
    }
    case LUA_TSTRING:
    {
        size_t length = 0;
        const char* text = lua_tolstring(L, index, &length);
        return "\"" + std::string(text, length) + "\"";
    }
    case LUA_TTABLE:
    {
        if (depth > 20)
            return "{…}";
        // Number keys first, in numeric order, then string keys in text order.
        struct Entry
        {
            bool stringKey;
            double number;
            std::string key;
            std::string value;
            bool operator<(const Entry& other) const
            {
                return std::tie(stringKey, number, key) < std::tie(other.stringKey, other.number, other.key);
            }
        };
        std::vector<Entry> entries;
        lua_pushnil(L);
        while (lua_next(L, index) != 0)
        {
            const bool numberKey = lua_type(L, -2) == LUA_TNUMBER;
            std::string key = describeLuaValue(L, -2);
            if (numberKey)
                key = "[" + key + "]";
            else if (lua_type(L, -2) == LUA_TSTRING)
                key = key.substr(1, key.size() - 2);
            entries.push_back({!numberKey, numberKey ? lua_tonumber(L, -2) : 0.0, std::move(key),
                               describeLuaValue(L, -1, depth + 1)});
            lua_pop(L, 1);
        }
        std::sort(entries.begin(), entries.end());
        std::string text = "{";
        for (const Entry& entry : entries)
            text += (text.size() > 1 ? "," : "") + entry.key + "=" + entry.value;
        return text + "}";
    }
    case LUA_TUSERDATA:
    {
        // tolua_typename leaves the name it returns on the stack.
        const int top = lua_gettop(L);
        std::string text = std::string("<") + tolua_typename(L, index) + ">";
        lua_settop(L, top);
        return text;
    }
    default:
        return lua_typename(L, lua_type(L, index));
    }
}

class ConversionTest : public LuaEngineTest
{
protected:
    void SetUp() override
    {
        LuaEngineTest::SetUp();
        lua_settop(L, 0);
    }

    // Runs "return <expression>" and leaves its one value on the stack; its position.
    int push(const std::string& expression)
    {
        const std::string code = "return " + expression;
        if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0)
        {
            ADD_FAILURE() << lua_tostring(L, -1) << "\nin: " << code;
            lua_pop(L, 1);
            lua_pushnil(L);
        }
        return lua_gettop(L);
    }

    // The text of the value on top of the stack, which is popped.
    std::string popDescription()
    {
        std::string text = describeLuaValue(L, -1);
        lua_pop(L, 1);
        return text;
    }
};

} // namespace tesmo::test
