#pragma once

struct lua_State;

// Declares "cc.GLNode" ("create", "setShaderProgram") and the table "cc.DrawPrimitives" of
// immediate drawing functions, then the module "gl" of GL wrappers. Wrong arguments raise
// tolua++'s argument error.
int tolua_opengl_open(lua_State* L);
// Adds "registerScriptDrawHandler" and "unregisterScriptDrawHandler" to "cc.GLNode".
int register_glnode_manual(lua_State* L);
