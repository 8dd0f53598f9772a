#include "scripting/lua-bindings/manual/LuaExtensionManual.h"

int register_all_tesmo_extension_manual(lua_State* L)
{
    using namespace tesmo::bindings;
    addAssetsManagerDelegate(L);
    return 0;
}
