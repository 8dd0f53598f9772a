#pragma once

#include <lua.hpp>

// The hand-written additions of the extension classes, installed into their generated tables
// after every generated module has registered. A class whose table does not exist gets none.
int register_all_tesmo_extension_manual(lua_State* L);

namespace tesmo::bindings
{

// "registerControlEventHandler" and "unregisterControlEventHandler" of "cc.Control".
void addControlEventHandlers(lua_State* L);

// "registerScriptEditBoxHandler" and "unregisterScriptEditBoxHandler" of "cc.EditBox".
void addEditBoxHandlers(lua_State* L);

// "load" of "cc.CCBReader".
void addBuilderReaderLoad(lua_State* L);

// "setCallFuncForLuaCallbackNamed" of "cc.CCBAnimationManager".
void addBuilderManagerCallbacks(lua_State* L);

// "setDelegate" of "cc.AssetsManager".
void addAssetsManagerDelegate(lua_State* L);

} // namespace tesmo::bindings
