/*
 * Defines the process-wide tables that tie native classes to Lua types.
 */
#include "scripting/lua-bindings/manual/LuaTypeNames.h"

LuaTypeNameMap g_luaType;
LuaTypeNameMap g_typeCast;
LuaClassTestMap g_luaClassTest;
