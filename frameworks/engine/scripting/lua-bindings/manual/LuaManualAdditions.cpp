/*
 * Runs the groups of hand-written binding functions against one Lua state, and separately opens
 * tolua and nests a "utils" table inside "cc" for the utility functions.
 */
#include "scripting/lua-bindings/manual/LuaManualAdditions.h"

#include <tolua++.h>

int register_all_tesmo_manual(lua_State* L)
{
    using namespace tesmo::bindings;
    // In the order of the registration table; a later function of the same name wins.
    addNodeScriptHandlers(L);
    addNodeAdditions(L);
    addLayerScriptHandlers(L);
    addMenuItemScriptHandlers(L);
    addMenuCreators(L);
    addSchedulerScriptHandlers(L);
    addActionAdditions(L);
    addSplineCreators(L);
    addRenderingAdditions(L);
    addLayerMultiplexCreator(L);
    addSingletonAdditions(L);
    addKeyboardListenerHandlers(L);
    addTouchListenerHandlers(L);
    addMouseListenerHandlers(L);
    addCustomAndAccelerationListenerCreators(L);
    addCameraAdditions(L);
    addLabelAdditions(L);
    addConsoleAdditions(L);
    addFocusListenerHandlers(L);
    addGridActionAdditions(L);
    addTileMapAdditions(L);
    return 1;
}

int register_all_tesmo_module_manual(lua_State* L)
{
    tolua_open(L);
    // tolua_module works on the table on top of the stack, so the caller must leave the one that
    // is to hold "cc" there. An existing "cc" is reused with its contents.
    tolua_module(L, "cc", 0);
    tolua_beginmodule(L, "cc");
    tolua_module(L, "utils", 0);
    tolua_beginmodule(L, "utils");
    tesmo::bindings::addUtilsFunctions(L);
    tolua_endmodule(L);
    tolua_endmodule(L);
    return 1;
}
