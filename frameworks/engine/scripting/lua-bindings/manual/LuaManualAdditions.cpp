#include "scripting/lua-bindings/manual/LuaManualAdditions.h"

#include <tolua++.h>

int register_all_tesmo_manual(lua_State* L)
{
    using namespace tesmo::bindings;
    addNodeAdditions(L);
    addSingletonAdditions(L);
    return 1;
}

int register_all_tesmo_module_manual(lua_State* L)
{
    tolua_open(L);
    return 1;
}
