#include "scripting/lua-bindings/manual/LuaStudioManual.h"

#include "scripting/lua-bindings/manual/LuaArmatureCallbacks.h"

int register_all_tesmo_studio_manual(lua_State* L)
{
    tesmo::bindings::addArmatureRuntimeAdditions(L);
    return 0;
}
