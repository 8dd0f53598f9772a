#pragma once

#include <lua.hpp>

// The functions of tolua++'s own "tolua" table that scripts reach, made safe for any arguments:
// engine objects live by reference counting, so no script hands one to Lua's collector or takes
// one from it; "inherit" stores only into a table; "type" and "getpeer" read only their first
// argument. Installed once the "tolua" table exists.

namespace tesmo::bindings
{

class ToluaScriptFunctions
{
public:
    static void install(lua_State* L);

private:
    static int takeOwnership(lua_State* L);
    static int releaseOwnership(lua_State* L);
    static int inherit(lua_State* L);
    static int firstArgumentOnly(lua_State* L);
    static bool ownedByCollector(lua_State* L, int handle);
    static void refuse(lua_State* L, const char* function, const char* reason);
};

} // namespace tesmo::bindings
