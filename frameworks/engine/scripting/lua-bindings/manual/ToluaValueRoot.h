#pragma once

#include <tolua++.h>

// What the object bridge needs of tolua++ beyond its stock interface: a registry table,
// "tolua_value_root", that finds the user data of every engine object pushed to Lua by its
// address, another, "tolua_value_holds", that keeps that user data alive while the object lives
// unless the bridge lets it go (the root is weak in its values, so a handle let go is collected
// once no script refers to it), and access to the per-class tables that map an address to its
// user data ("tolua_ubox").

// Creates the root table when it is missing.
void tolua_value_root_open(lua_State* L);

// True when the name is a class that tolua++ knows (a metatable registered under it).
bool tolua_isregisteredtype(lua_State* L, const char* type);

// True when the value at the index is user data that holds the address.
bool tolua_holdsaddress(lua_State* L, int index, void* ptr);

// Pushes the address as user data of the type as tolua_pushusertype does, after putting right
// what a script may have made of the entry the class's handle table ("tolua_ubox") holds for
// the address, which tolua++ trusts: an entry that is no user data of that address is dropped,
// and the handle gets the type's metatable back when its own is not a tolua++ class (nil, a
// plain table).
void tolua_pushusertype_checked(lua_State* L, void* ptr, const char* type);

// Pushes the address's user data under the type (which must be registered), records it in the
// root table under the address and holds it.
void tolua_pushusertype_and_addtoroot(lua_State* L, void* ptr, const char* type);

// Stops holding the root's user data of the address, keeping a mark of it in its place (its
// block, what lua_touserdata answers, as a light user data); nothing happens when the root has
// none.
void tolua_letgo_root_value(lua_State* L, void* ptr);

// Holds the root's user data of the address again; its entry is cleared when the root has none.
void tolua_hold_root_value(lua_State* L, void* ptr);

// The block of the user data that tolua_letgo_root_value let go of for the address, or null.
void* tolua_root_value_mark(lua_State* L, void* ptr);

// Pushes the user data that the root table holds for the address when it already has exactly
// that class (so the class is registered), and returns true; otherwise pushes nothing and
// returns false.
bool tolua_pushvaluefromroot(lua_State* L, void* ptr, const char* type);

// Drops the address's user data from the root and lets go of it; the user data itself is
// untouched.
void tolua_remove_value_from_root(lua_State* L, void* ptr);

// True when the value at the index is the user data that the root table holds for the
// address it carries, that is an engine object pushed through the object bridge.
bool tolua_isvalueinroot(lua_State* L, int index);

// Pushes the table that maps addresses to user data for the class registered under the
// type, or tolua++'s global one when the class has none; nil when neither exists.
void tolua_push_ubox(lua_State* L, const char* type);
