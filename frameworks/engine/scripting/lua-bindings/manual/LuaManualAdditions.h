#pragma once

#include <lua.hpp>

// The hand-written functions that the generated class tables of module "cc" cannot express,
// installed into those tables after every generated module has registered. A class whose table
// does not exist gets no additions.
int register_all_tesmo_manual(lua_State* L);

// Creates the table "cc.utils" with "captureScreen" and "findChildren".
int register_all_tesmo_module_manual(lua_State* L);

namespace tesmo::bindings
{

// The groups of additions, each installing into its classes' tables.
void addNodeScriptHandlers(lua_State* L);
void addNodeAdditions(lua_State* L);
void addLayerScriptHandlers(lua_State* L);
void addSchedulerScriptHandlers(lua_State* L);
// "registerScriptTapHandler" and "unregisterScriptTapHandler" of "cc.MenuItem".
void addMenuItemScriptHandlers(lua_State* L);
// "create" of "cc.Menu" and the menu items; "alignItemsInRows" and "alignItemsInColumns".
void addMenuCreators(lua_State* L);
void addActionAdditions(lua_State* L);
void addSplineCreators(lua_State* L);
void addSingletonAdditions(lua_State* L);
void addKeyboardListenerHandlers(lua_State* L);
void addTouchListenerHandlers(lua_State* L);
void addMouseListenerHandlers(lua_State* L);
void addCustomAndAccelerationListenerCreators(lua_State* L);
void addCameraAdditions(lua_State* L);
void addFocusListenerHandlers(lua_State* L);
void addRenderingAdditions(lua_State* L);
void addLayerMultiplexCreator(lua_State* L);
void addConsoleAdditions(lua_State* L);
void addGridActionAdditions(lua_State* L);
void addTileMapAdditions(lua_State* L);
// "createWithTTF" of "cc.Label".
void addLabelAdditions(lua_State* L);
// Into the module table on top of the stack.
void addUtilsFunctions(lua_State* L);

} // namespace tesmo::bindings
