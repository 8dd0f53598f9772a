// "reverse" of "cc.GridAction": the same effect played backwards, a reverse-time action that
// scripts see as its own registered class, else as "cc.ActionInterval" (never as a grid action,
// whose functions would run on it).

#include "actions/ActionInterval.h"
#include "effects/GridAction.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingSupport.h"
#include "scripting/lua-bindings/manual/LuaManualAdditions.h"

namespace tesmo::bindings
{

namespace
{

int tolua_tesmo_GridAction_reverse(lua_State* L)
{
    auto* action = selfObject<GridAction>(L, "cc.GridAction");
    if (action == nullptr || lua_gettop(L) - 1 != 0)
        return 0;
    object_to_luaval(L, "cc.ActionInterval", action->reverse());
    return 1;
}

} // namespace

void addGridActionAdditions(lua_State* L)
{
    addInstanceFunctions(L, "cc.GridAction", {{"reverse", guarded<tolua_tesmo_GridAction_reverse>}});
}

} // namespace tesmo::bindings
