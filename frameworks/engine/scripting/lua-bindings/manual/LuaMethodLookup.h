#pragma once

#include <lua.hpp>

// Finding a method of an engine object without a native call.
//
// tolua++ answers every field read on an object handle with a C function that looks for a
// peer table, then walks the class tables up to the root; from a script, that call costs more
// than the bound method itself, and the JIT cannot see through it. The lookup installed here is
// a Lua function that the JIT compiles into the caller: for a handle that has never had a peer
// table it reads the class tables itself, as tolua++ would, and it hands everything else (peer
// tables, variables, numeric keys, class tables, misses) to tolua++'s own function. Nothing is
// copied or cached, so a method added to or replaced in a base class after registration is
// seen at once.
//
// Peer tables (where a script subclass keeps its fields and methods) are read first, from a
// mirror kept up to date by every road a peer takes: tolua.setpeer, debug.setfenv, a field
// stored on a handle, and forgetHandlePeer and rememberHandlePeer when native code changes a
// handle's peer.

namespace tesmo::bindings
{

// Puts the lookup on every class registered so far; classes that already have it are skipped,
// so it can run again after more classes are registered. A class's lookup is written out when
// the class's first event runs (a read or a store that misses its tables), so classes no script
// touches cost a state little.
void installMethodLookup(lua_State* L);

// To be called by native code that changes the environment of the user data at the index
// (which is its peer table) without going through Lua.
void forgetHandlePeer(lua_State* L, int index);

// To be called by native code that has given the user data at the index a peer table (set its
// environment) without going through Lua.
void rememberHandlePeer(lua_State* L, int index);

} // namespace tesmo::bindings
