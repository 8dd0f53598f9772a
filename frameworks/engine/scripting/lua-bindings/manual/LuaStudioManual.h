#pragma once

#include <lua.hpp>

// The hand-written functions of module "ccs": the armature callbacks and asynchronous loading
// with a Lua function, the shared node-tree reader and timeline cache, and a timeline action's
// frame events as a Lua function. Installed after the generated "ccs" classes; a class whose
// table does not exist gets none.
int register_all_tesmo_studio_manual(lua_State* L);
