#pragma once

#include <lua.hpp>

namespace tesmo::bindings
{

// Pushes the table stored in the Lua registry under the name, creating and storing it when the
// name holds no table yet.
void pushOrCreateRegistryTable(lua_State* L, const char* name);

} // namespace tesmo::bindings
