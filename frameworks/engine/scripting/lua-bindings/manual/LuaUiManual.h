#pragma once

#include <lua.hpp>

// The hand-written functions of module "ccui": a widget's touch callback as a Lua function, and
// a layout parameter's margin as a table. Installed after the generated "ccui" classes.
int register_all_tesmo_ui_manual(lua_State* L);
