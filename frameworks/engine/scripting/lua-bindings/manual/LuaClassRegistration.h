#pragma once

#include <lua.hpp>

namespace tesmo::bindings
{

// Registers a bound class into the module table on top of the stack, leaving the same tables,
// names, inheritance and collectors as tolua_usertype followed by tolua_cclass: the class's and
// its const type's metatables (the class table is the former), their entries in the registry and
// in tolua's table of super classes, and the class under its name in the module.
//
// Made for start-up, where every engine class is registered: the tables are made at their final
// size (the class table with room for the functions the caller adds next), and every class shares
// tolua's event functions instead of a copy of each. A class whose names are taken, or whose base
// is not registered, goes through tolua++ itself.
void registerClass(lua_State* L, const char* name, const char* type, const char* base,
                   lua_CFunction collector, int functionCount);

} // namespace tesmo::bindings
