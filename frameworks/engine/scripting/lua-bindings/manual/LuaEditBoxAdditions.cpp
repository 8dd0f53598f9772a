// The edit box's script handler: one Lua function hears "began", "ended", "return" and "changed".

#include "extensions/EditBox.h"
#include "scripting/lua-bindings/manual/LuaBindingSupport.h"
#include "scripting/lua-bindings/manual/LuaExtensionManual.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace tesmo::bindings
{

namespace
{

constexpr const char* kEditBox = "cc.EditBox";

int tolua_tesmo_EditBox_registerScriptEditBoxHandler(lua_State* L)
{
    auto* box = selfObject<extension::EditBox>(L, kEditBox);
    // Exactly two stack entries are accepted, self and a Lua function. Any other call that reaches
    // this test returns no values and leaves the box's current handler in place.
    if (box == nullptr || lua_gettop(L) != 2 || !lua_isfunction(L, 2))
        return 0;
    // The box receives an integer reference to the function at position 2, not the function
    // itself.
    box->registerScriptEditBoxHandler(toluafix_ref_function(L, 2, 0));
    return 0;
}

int tolua_tesmo_EditBox_unregisterScriptEditBoxHandler(lua_State* L)
{
    auto* box = selfObject<extension::EditBox>(L, kEditBox);
    // Only self may be on the stack, so a call with extra arguments leaves the handler registered.
    if (box == nullptr || lua_gettop(L) != 1)
        return 0;
    box->unregisterScriptEditBoxHandler();
    return 0;
}

} // namespace

void addEditBoxHandlers(lua_State* L)
{
    addInstanceFunctions(
        L, kEditBox,
        {{"registerScriptEditBoxHandler", guarded<tolua_tesmo_EditBox_registerScriptEditBoxHandler>},
         {"unregisterScriptEditBoxHandler", guarded<tolua_tesmo_EditBox_unregisterScriptEditBoxHandler>}});
}

} // namespace tesmo::bindings
