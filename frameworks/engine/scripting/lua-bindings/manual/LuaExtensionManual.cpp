#include "scripting/lua-bindings/manual/LuaExtensionManual.h"

int register_all_tesmo_extension_manual(lua_State* L)
{
    using namespace tesmo::bindings;
    // In the extension classes' order: "cc.Control" first.
    addControlEventHandlers(L);
    addAssetsManagerDelegate(L);
    return 0;
}
