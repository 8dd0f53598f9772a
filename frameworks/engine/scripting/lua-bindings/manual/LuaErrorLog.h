#pragma once

#include <lua.hpp>

namespace tesmo::bindings
{

// Logs a script error as "[LUA ERROR] " and its message, then the stack of the running
// coroutine from the given level as Lua's traceback words it, one line per call: the names in
// it (chunks, functions) are a script's, and a line feed in one must not start a line.
void logScriptErrorAndTraceback(lua_State* L, const char* message, int level);

} // namespace tesmo::bindings
