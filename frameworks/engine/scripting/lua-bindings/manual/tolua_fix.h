#pragma once

#include <tolua++.h>

// The object and function reference registry: engine objects cross into Lua as user data
// found again by their Lua id, and Lua functions kept by native code live in a table under
// integer ids. Main thread only.

// Registry tables created by toluafix_open.
#define TOLUA_REFID_PTR_MAPPING "toluafix_refid_ptr_mapping"
#define TOLUA_REFID_TYPE_MAPPING "toluafix_refid_type_mapping"
#define TOLUA_REFID_FUNCTION_MAPPING "toluafix_refid_function_mapping"

// Opens tolua++ and creates the registry tables, the value root included.
void toluafix_open(lua_State* L);

// Pushes the engine object at ptr (a Ref) as user data of its dynamic class when that class
// is bound, else of the given type, and gives it refid as its Lua id on the first push.
// Returns 0; pushes nil and returns -1 for a null ptr or id pointer, or when the chosen type
// is not a registered class.
int toluafix_pushusertype_ccobject(lua_State* L, int refid, int* p_refid, void* ptr, const char* type);

// Gives the object its Lua id and records it without pushing anything, so that its death is
// reported to the script engine even when no script ever saw it. Does nothing for an object
// that already has a Lua id, a null ptr or a null id pointer.
void toluafix_record_ccobject(lua_State* L, int refid, int* p_refid, void* ptr, const char* type);

// Neutralises the user data of a dying object: its Lua fields are dropped and its pointer
// reads as null from now on. 0 on success; -1 for id 0 or a record without type, -2 for an
// id never recorded, -3 when the object has no user data.
int toluafix_remove_ccobject_by_refid(lua_State* L, int refid);

// Stores the function at the index under a new id and returns the id; 0 (nothing stored)
// when the value is not a function. The default is not read.
int toluafix_ref_function(lua_State* L, int lo, int def);

// Pushes the function stored under the id, or nil.
void toluafix_get_function_by_refid(lua_State* L, int refid);

void toluafix_remove_function_by_refid(lua_State* L, int refid);

// The bindings' check for a function argument, in tolua++'s form.
int toluafix_isfunction(lua_State* L, int lo, const char* type, int def, tolua_Error* err);
