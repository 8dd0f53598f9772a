/*
 * Exposes the handler registry to Lua as the class ScriptHandlerMgr. A script gets the shared
 * instance from getInstance, then calls the other methods on it with an object in position 2.
 * Those check the argument types through tolua++ first, and only then read the raw pointers; where
 * a handler number is given, HandlerNumberRules must accept it and turn it into a type before the
 * registry is called.
 */
#include "scripting/lua-bindings/manual/lua_script_handler_mgr.h"

#include "core/Ref.h"
#include "scripting/lua-bindings/manual/HandlerNumberRules.h"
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
        // lua_error does not return, so callers get only a non-null registry.
        lua_error(L);
    }
    return registry;
}

// Null when the handle no longer carries an object: toluafix_remove_ccobject_by_refid clears the
// pointer, while the user data keeps its metatable and so still passes the type check.
tesmo::Ref* objectArgument(lua_State* L)
{
    return static_cast<tesmo::Ref*>(tolua_tousertype(L, 2, nullptr));
}

int tolua_Tesmo_ScriptHandlerMgr_getInstance00(lua_State* L)
{
    tolua_Error error;
    // Called as ScriptHandlerMgr:getInstance(), so position 1 is the class table, not an instance,
    // and a further argument is an error.
    if (!tolua_isusertable(L, 1, "ScriptHandlerMgr", 0, &error) || !tolua_isnoobj(L, 2, &error))
    {
        // The "#f" prefix makes tolua_error add the argument's position with its expected and
        // actual type. It raises, so the return after it is not reached.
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
    using tesmo::bindings::HandlerNumberCall;
    using tesmo::bindings::HandlerNumberRules;
    // A destroyed object takes no handler: nothing would ever release it.
    tesmo::Ref* object = objectArgument(L);
    int number = 0;
    // The number is read before the function is stored, so a refused number leaves no entry in the
    // function table.
    if (object != nullptr && HandlerNumberRules::read(L, HandlerNumberCall::HandlerMgrRegister, &number))
    {
        // Each call makes a new id, even for a function registered before.
        const int handler = toluafix_ref_function(L, 3, 0);
        registry->addObjectHandler(object, handler,
                                   HandlerNumberRules::typeOf(HandlerNumberCall::HandlerMgrRegister, number));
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
    using tesmo::bindings::HandlerNumberCall;
    using tesmo::bindings::HandlerNumberRules;
    int number = 0;
    // The number is at position 3 here but 4 in registration, and read() is given no position, so
    // the call value must match the method.
    if (HandlerNumberRules::read(L, HandlerNumberCall::HandlerMgrUnregister, &number))
        registry->removeObjectHandler(
            objectArgument(L), HandlerNumberRules::typeOf(HandlerNumberCall::HandlerMgrUnregister, number));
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
    // tolua++ sets itself up once per Lua state; a repeated call returns early.
    tolua_open(L);
    // The type names need their metatables before tolua_cclass and the type checks can use them.
    tolua_usertype(L, "ScheduleHandlerDelegate");
    tolua_usertype(L, "ScriptHandlerMgr");
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    // The null collector means Lua never deletes the registry when a script drops its handle.
    tolua_cclass(L, "ScriptHandlerMgr", "ScriptHandlerMgr", "", nullptr);
    tolua_beginmodule(L, "ScriptHandlerMgr");
    tolua_function(L, "getInstance", guarded<tolua_Tesmo_ScriptHandlerMgr_getInstance00>);
    tolua_function(L, "registerScriptHandler", guarded<tolua_Tesmo_ScriptHandlerMgr_registerScriptHandler00>);
    tolua_function(L, "unregisterScriptHandler", guarded<tolua_Tesmo_ScriptHandlerMgr_unregisterScriptHandler00>);
    tolua_function(L, "removeObjectAllHandlers", guarded<tolua_Tesmo_ScriptHandlerMgr_removeObjectAllHandlers00>);
    // Each tolua_endmodule pops the table its tolua_beginmodule pushed, first the class, then the
    // globals, so the calls must stay paired.
    tolua_endmodule(L);
    tolua_endmodule(L);
    return 1;
}
