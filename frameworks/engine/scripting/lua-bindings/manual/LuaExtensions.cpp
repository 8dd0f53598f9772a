/*
 * Registers the opener functions of the native modules in package.preload, where require finds
 * them by name and runs one on the first require of its module.
 */
#include "scripting/lua-bindings/manual/LuaExtensions.h"

#include "scripting/lua-bindings/manual/LuaPack.h"

extern "C"
{
    int luaopen_socket_core(lua_State* L);
    int luaopen_mime_core(lua_State* L);
    int luaopen_cjson_safe(lua_State* L);
}

void luaopen_lua_extensions(lua_State* L)
{
    static const luaL_Reg modules[] = {
        {"socket.core", luaopen_socket_core},
        {"mime.core", luaopen_mime_core},
        {"pack", luaopen_pack},
        {"cjson", luaopen_cjson_safe},
    };
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "preload");
    for (const luaL_Reg& module : modules)
    {
        lua_pushcfunction(L, module.func);
        lua_setfield(L, -2, module.name);
    }
    // Takes off package and preload, leaving the stack as it was.
    lua_pop(L, 2);
}
