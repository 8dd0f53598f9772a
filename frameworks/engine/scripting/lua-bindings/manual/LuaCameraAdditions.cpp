// "reverse" of "cc.ActionCamera" and "sphericalRadius" of "cc.OrbitCamera".

#include "actions/ActionCamera.h"
#include "actions/OrbitCamera.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingSupport.h"
#include "scripting/lua-bindings/manual/LuaManualAdditions.h"

namespace tesmo::bindings
{

namespace
{

// The reverse is a time-reversed copy, not a camera: it goes to scripts under its own
// registered class, else as a plain interval action, so that it never answers "setEye".
int tolua_tesmo_ActionCamera_reverse(lua_State* L)
{
    auto* camera = selfObject<ActionCamera>(L, "cc.ActionCamera");
    if (camera == nullptr || lua_gettop(L) - 1 != 0)
        return 0;
    object_to_luaval(L, "cc.ActionInterval", camera->reverse());
    return 1;
}

// (radius, zenith, azimuth): three placeholders whose values are not read.
int lua_tesmo_OrbitCamera_sphericalRadius(lua_State* L)
{
    auto* camera = selfObject<OrbitCamera>(L, "cc.OrbitCamera");
    if (camera == nullptr || lua_gettop(L) - 1 != 3)
        return 0;
    float radius = 0.0f;
    float zenith = 0.0f;
    float azimuth = 0.0f;
    camera->sphericalRadius(&radius, &zenith, &azimuth);
    lua_pushnumber(L, radius);
    lua_pushnumber(L, zenith);
    lua_pushnumber(L, azimuth);
    return 3;
}

} // namespace

void addCameraAdditions(lua_State* L)
{
    addInstanceFunctions(L, "cc.ActionCamera", {{"reverse", guarded<tolua_tesmo_ActionCamera_reverse>}});
    addInstanceFunctions(L, "cc.OrbitCamera", {{"sphericalRadius", guarded<lua_tesmo_OrbitCamera_sphericalRadius>}});
}

} // namespace tesmo::bindings
