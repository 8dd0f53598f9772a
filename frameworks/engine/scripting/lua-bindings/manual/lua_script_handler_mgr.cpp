#include "scripting/lua-bindings/manual/lua_script_handler_mgr.h"

#include "core/NumericConversions.h"
#include "core/Ref.h"
#include "scripting/lua-bindings/manual/LuaBindingSupport.h"
#include "scripting/lua-bindings/manual/ScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/ToluaValueRoot.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

using tesmo::ScriptHandlerMgr;

namespace
{

// The registry argument in position 1; raises when it holds a null object.
ScriptHandlerMgr* registryArgument(lua_State* L, const char* functionName)
{
    auto* registry = static_cast<ScriptHandlerMgr*>(tolua_tousertype(L, 1, nullptr));
    if (registry == nullptr)
    {
        lua_pushfstring(L, "invalid 'scriptHanlderMgr' in function '%s'\n", functionName);
        lua_error(L);
    }
    return registry;
}

tesmo::Ref* objectArgument(lua_State* L)
{
    return static_cast<tesmo::Ref*>(tolua_tousertype(L, 2, nullptr));
}

ScriptHandlerMgr::HandlerType handlerTypeArgument(lua_State* L, int index)
{
    return static_cast<ScriptHandlerMgr::HandlerType>(tesmo::truncateToInt(tolua_tonumber(L, index, 0)));
}

int tolua_Tesmo_ScriptHandlerMgr_getInstance00(lua_State* L)
{
    tolua_Error error;
    if (!tolua_isusertable(L, 1, "ScriptHandlerMgr", 0, &error) || !tolua_isnoobj(L, 2, &error))
    {
        tolua_error(L, "#ferror in function 'getInstance'.", &error);
        return 0;
    }
    tolua_pushusertype_checked(L, ScriptHandlerMgr::getInstance(), "ScriptHandlerMgr");
    return 1;
}

int tolua_Tesmo_ScriptHandlerMgr_registerScriptHandler00(lua_State* L)
{
    tolua_Error error;
    if (!tolua_isusertype(L, 1, "ScriptHandlerMgr", 0, &error) ||
        !tolua_isusertype(L, 2, "cc.Ref", 0, &error) ||
        !toluafix_isfunction(L, 3, "LUA_FUNCTION", 0, &error) || !tolua_isnumber(L, 4, 0, &error) ||
        !tolua_isnoobj(L, 5, &error))
    {
        tolua_error(L, "#ferror in function 'registerScriptHandler'.", &error);
        return 0;
    }
    ScriptHandlerMgr* registry = registryArgument(L, "tolua_Tesmo_ScriptHandlerMgr_registerScriptHandler00");
    // A destroyed object takes no handler: nothing would ever release it.
    if (tesmo::Ref* object = objectArgument(L))
    {
        const int handler = toluafix_ref_function(L, 3, 0);
        registry->addObjectHandler(object, handler, handlerTypeArgument(L, 4));
    }
    return 1;
}

int tolua_Tesmo_ScriptHandlerMgr_unregisterScriptHandler00(lua_State* L)
{
    tolua_Error error;
    if (!tolua_isusertype(L, 1, "ScriptHandlerMgr", 0, &error) ||
        !tolua_isusertype(L, 2, "cc.Ref", 0, &error) || !tolua_isnumber(L, 3, 0, &error) ||
        !tolua_isnoobj(L, 4, &error))
    {
        tolua_error(L, "#ferror in function 'unregisterScriptHandler'.", &error);
        return 0;
    }
    ScriptHandlerMgr* registry =
        registryArgument(L, "tolua_Tesmo_ScriptHandlerMgr_unregisterScriptHandler00");
    registry->removeObjectHandler(objectArgument(L), handlerTypeArgument(L, 3));
    return 1;
}

int tolua_Tesmo_ScriptHandlerMgr_removeObjectAllHandlers00(lua_State* L)
{
    tolua_Error error;
    if (!tolua_isusertype(L, 1, "ScriptHandlerMgr", 0, &error) ||
        !tolua_isusertype(L, 2, "cc.Ref", 0, &error) || !tolua_isnoobj(L, 3, &error))
    {
        tolua_error(L, "#ferror in function 'removeObjectAllHandlers'.", &error);
        return 0;
    }
    ScriptHandlerMgr* registry =
        registryArgument(L, "tolua_Tesmo_ScriptHandlerMgr_removeObjectAllHandlers00");
    registry->removeObjectAllHandlers(objectArgument(L));
    return 1;
}

} // namespace

int tolua_script_handler_mgr_open(lua_State* L)
{
    using tesmo::bindings::guarded;
    tolua_open(L);
    tolua_usertype(L, "ScheduleHandlerDelegate");
    tolua_usertype(L, "ScriptHandlerMgr");
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_cclass(L, "ScriptHandlerMgr", "ScriptHandlerMgr", "", nullptr);
    tolua_beginmodule(L, "ScriptHandlerMgr");
    tolua_function(L, "getInstance", guarded<tolua_Tesmo_ScriptHandlerMgr_getInstance00>);
    tolua_function(L, "registerScriptHandler", guarded<tolua_Tesmo_ScriptHandlerMgr_registerScriptHandler00>);
    tolua_function(L, "unregisterScriptHandler", guarded<tolua_Tesmo_ScriptHandlerMgr_unregisterScriptHandler00>);
    tolua_function(L, "removeObjectAllHandlers", guarded<tolua_Tesmo_ScriptHandlerMgr_removeObjectAllHandlers00>);
    tolua_endmodule(L);
    tolua_endmodule(L);
    return 1;
}
