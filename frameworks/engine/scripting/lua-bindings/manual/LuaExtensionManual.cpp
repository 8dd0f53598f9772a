#include "scripting/lua-bindings/manual/LuaExtensionManual.h"

#include "scripting/lua-bindings/manual/LuaScrollViewAdditions.h"

int register_all_tesmo_extension_manual(lua_State* L)
{
    using namespace tesmo::bindings;
    // In the extension classes' order: "cc.Control" first, then "cc.EditBox", "cc.CCBReader",
    // "cc.CCBAnimationManager", "cc.AssetsManager", "cc.ScrollView" and "cc.TableView" last.
    addControlEventHandlers(L);
    addEditBoxHandlers(L);
    addBuilderReaderLoad(L);
    addBuilderManagerCallbacks(L);
    addAssetsManagerDelegate(L);
    addScrollViewAdditions(L);
    return 0;
}
