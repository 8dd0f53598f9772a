#pragma once

#include <lua.hpp>

namespace tesmo::bindings
{

// The armature runtime's hand-written functions: an animation's movement and frame callbacks as
// Lua functions, and a bone's flag for movements without its track. Classes without a table get
// none.
void addArmatureRuntimeAdditions(lua_State* L);

} // namespace tesmo::bindings
