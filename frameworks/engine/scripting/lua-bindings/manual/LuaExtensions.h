#pragma once

#include <lua.hpp>

// Makes the native extension modules loadable with require without any file: "socket.core"
// and "mime.core" (LuaSocket), "pack" and "cjson" (lua-cjson's safe variant), in that order,
// in package.preload.
void luaopen_lua_extensions(lua_State* L);
