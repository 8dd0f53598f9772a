#include "scripting/lua-bindings/manual/LuaPack.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace
{

lua_State* packState()
{
    static lua_State* state = []
    {
        lua_State* L = luaL_newstate();
        luaL_openlibs(L);
        lua_pushcfunction(L, luaopen_pack);
        lua_call(L, 0, 0);
        return L;
    }();
    return state;
}

} // namespace

// Input: the format up to the first newline (at most 64 bytes), then the packed bytes. Both
// string.unpack and a repacking of what it read must stay within Lua's error handling.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto* text = reinterpret_cast<const char*>(data);
    const void* newline = std::memchr(text, '\n', size < 64 ? size : 64);
    const size_t formatLength =
        newline != nullptr ? static_cast<size_t>(static_cast<const char*>(newline) - text) : 0;
    const size_t bytesStart = newline != nullptr ? formatLength + 1 : 0;

    lua_State* L = packState();
    lua_getglobal(L, "string");
    lua_getfield(L, -1, "unpack");
    lua_pushlstring(L, text + bytesStart, size - bytesStart);
    lua_pushlstring(L, text, formatLength);
    if (lua_pcall(L, 2, LUA_MULTRET, 0) == 0)
    {
        // The stack holds the string table, the position and the values read.
        const int top = lua_gettop(L);
        lua_getfield(L, 1, "pack");
        lua_replace(L, 1);
        lua_pushlstring(L, text, formatLength);
        lua_replace(L, 2);
        lua_pcall(L, top - 1, 1, 0);
    }
    lua_settop(L, 0);
    lua_gc(L, LUA_GCSTEP, 0);
    return 0;
}
