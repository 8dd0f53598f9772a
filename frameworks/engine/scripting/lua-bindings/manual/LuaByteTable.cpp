/*
 * Builds a Lua table of byte values inside a protected call and passes it out through a registry
 * slot. The length is checked first, then pointer and length travel to the builder in one
 * ByteSpan, as lua_cpcall takes a single pointer.
 */
#include "scripting/lua-bindings/manual/LuaByteTable.h"

#include "core/Log.h"

#include <lua.hpp>

namespace tesmo
{

namespace
{

// Where the protected builder leaves its table: lua_cpcall keeps no results.
constexpr const char* kBuiltTableKey = "tesmo.byteTable";

struct ByteSpan
{
    const char* bytes;
    size_t length;
};

int buildByteTable(lua_State* L)
{
    const auto* span = static_cast<const ByteSpan*>(lua_touserdata(L, 1));
    // The length fits an int because pushByteTable refuses anything above 2^26.
    lua_createtable(L, static_cast<int>(span->length), 0);
    for (size_t i = 0; i < span->length; ++i)
    {
        // Where char is signed, the byte 0xFF would otherwise be stored as -1 instead of 255.
        lua_pushinteger(L, static_cast<unsigned char>(span->bytes[i]));
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
    lua_setfield(L, LUA_REGISTRYINDEX, kBuiltTableKey);
    return 0;
}

} // namespace

bool pushByteTable(lua_State* L, const char* bytes, size_t length)
{
    if (length > kMaxByteTableLength)
    {
        log("%zu bytes are too many for a byte table (at most %zu)", length, kMaxByteTableLength);
        return false;
    }
    ByteSpan span{bytes, length};
    // Protected: running out of memory while building must not unwind through the caller.
    if (lua_cpcall(L, buildByteTable, &span) != 0)
    {
        log("Cannot make a byte table of %zu bytes: %s", length,
            lua_isstring(L, -1) ? lua_tostring(L, -1) : "unknown error");
        lua_pop(L, 1);
        return false;
    }
    lua_getfield(L, LUA_REGISTRYINDEX, kBuiltTableKey);
    // Emptying the slot keeps the registry from holding the table after the script drops it.
    lua_pushnil(L);
    lua_setfield(L, LUA_REGISTRYINDEX, kBuiltTableKey);
    return true;
}

} // namespace tesmo
