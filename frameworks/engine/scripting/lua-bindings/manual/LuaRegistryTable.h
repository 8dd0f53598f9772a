#pragma once

#include <lua.hpp>

namespace tesmo::bindings
{

// Pushes the table stored in the Lua registry under the name, creating and storing it when the
// name holds no table yet; a new table is weak as weakMode says ("k", "v" or "kv") when given.
void pushOrCreateRegistryTable(lua_State* L, const char* name, const char* weakMode = nullptr);

} // namespace tesmo::bindings
