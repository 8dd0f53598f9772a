// Script handlers of the extension controls: a Lua function per control event type (7 for touch
// down up to 15 for value changed), each registration holding its own function reference so that
// removing or replacing one type leaves the others working.

#include "extensions/Control.h"
#include "scripting/lua-bindings/manual/HandlerNumberRules.h"
#include "scripting/lua-bindings/manual/LuaBindingSupport.h"
#include "scripting/lua-bindings/manual/LuaExtensionManual.h"
#include "scripting/lua-bindings/manual/ScriptHandlerMgr.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace tesmo::bindings
{

namespace
{

using HandlerType = ScriptHandlerMgr::HandlerType;

constexpr const char* kControl = "cc.Control";

// Relies on the control event values of HandlerType being consecutive and in bit order: bit 0
// gives ControlTouchDown (7) and bit 8 gives 15. Reordering that enum would attach handlers to the
// wrong events.
HandlerType handlerTypeOfBit(int bit)
{
    return static_cast<HandlerType>(static_cast<int>(HandlerType::ControlTouchDown) + bit);
}

int tolua_tesmo_Control_registerControlEventHandler(lua_State* L)
{
    auto* control = selfObject<extension::Control>(L, kControl);
    int mask = 0;
    // The mask is read last, after the object, the argument count and the function have passed. A
    // call that fails a check registers nothing and returns no values.
    if (control == nullptr || lua_gettop(L) != 3 || !lua_isfunction(L, 2) ||
        !HandlerNumberRules::read(L, HandlerNumberCall::ControlRegister, &mask))
        return 0;
    // A mask of 5 (binary 101) picks bits 0 and 2, so the function is registered for types 7 and
    // 9.
    for (int bit = 0; bit < extension::kControlEventBitCount; ++bit)
        if ((mask & (1 << bit)) != 0)
            ScriptHandlerMgr::getInstance()->addObjectHandler(control, toluafix_ref_function(L, 2, 0),
                                                              handlerTypeOfBit(bit));
    return 0;
}

int tolua_tesmo_Control_unregisterControlEventHandler(lua_State* L)
{
    auto* control = selfObject<extension::Control>(L, kControl);
    int mask = 0;
    // Two arguments here, the control and the mask: removal goes by control and type, so the
    // script does not need to keep the function it registered.
    if (control == nullptr || lua_gettop(L) != 2 ||
        !HandlerNumberRules::read(L, HandlerNumberCall::ControlUnregister, &mask))
        return 0;
    for (int bit = 0; bit < extension::kControlEventBitCount; ++bit)
        if ((mask & (1 << bit)) != 0)
            ScriptHandlerMgr::getInstance()->removeObjectHandler(control, handlerTypeOfBit(bit));
    return 0;
}

} // namespace

void addControlEventHandlers(lua_State* L)
{
    addInstanceFunctions(L, kControl,
                         {{"registerControlEventHandler", guarded<tolua_tesmo_Control_registerControlEventHandler>},
                          {"unregisterControlEventHandler", guarded<tolua_tesmo_Control_unregisterControlEventHandler>}});
}

} // namespace tesmo::bindings
