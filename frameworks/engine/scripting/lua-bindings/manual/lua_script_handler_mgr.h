#pragma once

#include <lua.hpp>

// Registers the script-facing class "ScriptHandlerMgr" in the global table (getInstance,
// registerScriptHandler, unregisterScriptHandler, removeObjectAllHandlers) and declares the
// user type "ScheduleHandlerDelegate". Wrong arguments raise tolua++'s
// "error in function '<name>'." error.
int tolua_script_handler_mgr_open(lua_State* L);
