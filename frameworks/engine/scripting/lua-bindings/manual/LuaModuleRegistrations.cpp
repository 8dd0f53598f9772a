/*
 * Keeps the register functions of the script modules in one ordered table and runs them against a
 * Lua state. luaModuleRegistrations hands out a view of that table, and registerLuaModules works
 * through whatever span it is given, so the two meet only in the caller. Each function runs in a
 * protected call of its own: a failure is logged and the next entry still gets its turn. The
 * method lookup comes last, because it reaches only classes that are registered by then.
 */
#include "scripting/lua-bindings/manual/LuaModuleRegistrations.h"

#include "core/Log.h"
#include "scripting/lua-bindings/auto/encrypt/lua_tesmo_encrypt_auto.hpp"
#include "scripting/lua-bindings/auto/extension/lua_tesmo_extension_auto.hpp"
#include "scripting/lua-bindings/auto/lua_tesmo_auto.hpp"
#include "scripting/lua-bindings/auto/studio/lua_tesmo_studio_auto.hpp"
#include "scripting/lua-bindings/auto/ui/lua_tesmo_ui_auto.hpp"
#include "scripting/lua-bindings/manual/CCBProxy.h"
#include "scripting/lua-bindings/manual/LuaDeprecated.h"
#include "scripting/lua-bindings/manual/LuaExtensionManual.h"
#include "scripting/lua-bindings/manual/LuaGLNodeBindings.h"
#include "scripting/lua-bindings/manual/LuaManualAdditions.h"
#include "scripting/lua-bindings/manual/LuaMethodLookup.h"
#include "scripting/lua-bindings/manual/LuaObjcBridge.h"
#include "scripting/lua-bindings/manual/LuaStudioManual.h"
#include "scripting/lua-bindings/manual/LuaUiManual.h"
#include "scripting/lua-bindings/manual/LuaWebSocketBindings.h"
#include "scripting/lua-bindings/manual/LuaXmlHttpRequestBindings.h"
#include "scripting/lua-bindings/manual/lua_script_handler_mgr.h"

#include <array>

namespace tesmo
{

namespace
{

// A module lands by putting its register function in place of the null beside its name.
constexpr std::array kRegistrations = {
    LuaModuleRegistration{"register_all_tesmo", register_all_tesmo},
    LuaModuleRegistration{"register_all_tesmo_extension", register_all_tesmo_extension},
    LuaModuleRegistration{"register_tesmo_extension_CCBProxy", register_tesmo_extension_CCBProxy},
    LuaModuleRegistration{"tolua_opengl_open", tolua_opengl_open},
    LuaModuleRegistration{"register_all_tesmo_ui", register_all_tesmo_ui},
    LuaModuleRegistration{"register_all_tesmo_studio", register_all_tesmo_studio},
    LuaModuleRegistration{"register_all_tesmo_manual", register_all_tesmo_manual},
    LuaModuleRegistration{"register_all_tesmo_module_manual", register_all_tesmo_module_manual},
    LuaModuleRegistration{"register_all_tesmo_extension_manual", register_all_tesmo_extension_manual},
    LuaModuleRegistration{"register_all_tesmo_studio_manual", register_all_tesmo_studio_manual},
    LuaModuleRegistration{"register_all_tesmo_ui_manual", register_all_tesmo_ui_manual},
    LuaModuleRegistration{"register_all_tesmo_encrypt", register_all_tesmo_encrypt},
    LuaModuleRegistration{"register_glnode_manual", register_glnode_manual},
    LuaModuleRegistration{"LuaObjcBridge::luaopen_luaoc", LuaObjcBridge::luaopen_luaoc},
    LuaModuleRegistration{"tolua_web_socket_open", tolua_web_socket_open},
    LuaModuleRegistration{"register_web_socket_manual", register_web_socket_manual},
    LuaModuleRegistration{"register_xml_http_request", register_xml_http_request},
    LuaModuleRegistration{"register_all_tesmo_deprecated", register_all_tesmo_deprecated},
    LuaModuleRegistration{"register_all_tesmo_manual_deprecated", register_all_tesmo_manual_deprecated},
    LuaModuleRegistration{"tolua_script_handler_mgr_open", tolua_script_handler_mgr_open},
};

} // namespace

std::span<const LuaModuleRegistration> luaModuleRegistrations()
{
    // The view refers to a constant with static storage, so it stays valid as long as the program
    // runs and the caller has nothing to free.
    return kRegistrations;
}

void registerLuaModules(lua_State* L, std::span<const LuaModuleRegistration> registrations)
{
    for (const LuaModuleRegistration& registration : registrations)
    {
        if (registration.registerModule == nullptr)
            continue;
        // Run protected, so that a module failing to register cannot take the process down.
        const int top = lua_gettop(L);
        // lua_pcall expects the function below its arguments, so it is pushed first. The module
        // then finds the global table at index 1 of its own stack.
        lua_pushcfunction(L, registration.registerModule);
        lua_pushvalue(L, LUA_GLOBALSINDEX);
        // On failure Lua leaves the error message on top of the stack, so it has to be read before
        // the stack is reset below.
        if (lua_pcall(L, 1, 0, 0) != 0)
            log("failed to register the script module %s: %s", registration.name, lua_tostring(L, -1));
        // With a top of 3, the two pushes make 5; a success returns to 3, while a failure leaves
        // the message at 4, which this removes.
        lua_settop(L, top);
    }
    // Runs once after the loop, not once per module. Classes that a failing module registered
    // before its error are covered as well.
    bindings::installMethodLookup(L);
}

} // namespace tesmo
