#pragma once

#include <lua.hpp>

// The hand-written functions of module "ccs". Installed after the generated "ccs" classes; a
// class whose table does not exist gets none.
int register_all_tesmo_studio_manual(lua_State* L);
