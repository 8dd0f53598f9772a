#pragma once

#include "core/Value.h"

#include <lua.hpp>

// Conversions of the engine's Value and its containers. From Lua: a string gives a string, a
// number a double, a boolean a boolean; a table whose entry 1 (read with metamethods) is not
// nil gives a vector of its entries 1 to its raw length, any other table (the empty one
// included) a string-keyed map. Nil, functions, user data and threads give nothing and are
// left out of containers; so are tables nested deeper than kMaxValueNesting and tables that
// contain themselves. Readers return false only for a null state or result, or a container
// reader's value that is not a table; they append to containers and never clear them.
//
// To Lua: integers, floats, doubles and bytes as numbers; a value of kind none as nil, and
// left out of containers; integer-keyed maps as tables keyed by the integers' decimal text.
// Every writer pushes exactly one value; with a null state nothing.

inline constexpr int kMaxValueNesting = 200;

// Nil gives the empty string; a value of another kind leaves the result as it was.
bool luaval_to_ccvalue(lua_State* L, int lo, tesmo::Value* ret);
bool luaval_to_ccvaluevector(lua_State* L, int lo, tesmo::ValueVector* ret);
// Keys are strings or numbers (as Lua writes them: 5 gives "5"); entries with other keys are
// skipped. An entry replaces what the map held under its key.
bool luaval_to_ccvaluemap(lua_State* L, int lo, tesmo::ValueMap* ret);
// Keys are integers in the int range: numbers with an integral value, or text made only of an
// optional sign and digits ("3", "-12"). Entries with other keys are skipped.
bool luaval_to_ccvaluemapintkey(lua_State* L, int lo, tesmo::ValueMapIntKey* ret);
// The call arguments at positions 2 to argc + 1 as by the vector reader. False for a count of
// 0; a negative count reads nothing.
bool luavals_variadic_to_ccvaluevector(lua_State* L, int argc, tesmo::ValueVector* ret);

void ccvalue_to_luaval(lua_State* L, const tesmo::Value& inValue);
void ccvaluevector_to_luaval(lua_State* L, const tesmo::ValueVector& inValue);
void ccvaluemap_to_luaval(lua_State* L, const tesmo::ValueMap& inValue);
void ccvaluemapintkey_to_luaval(lua_State* L, const tesmo::ValueMapIntKey& inValue);
