#pragma once

#include "core/ScriptEngineManager.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "scripting/lua-bindings/manual/LuaStack.h"
#include "scripting/lua-bindings/manual/LuaWebSocketBindings.h"

namespace tesmo::bench
{

// The Lua engine's state with cc.WebSocket, the engine installed: for the programs that measure
// sockets as scripts use them.
inline lua_State* webSocketScriptState()
{
    LuaEngine* engine = LuaEngine::getInstance();
    ScriptEngineManager::getInstance()->setScriptEngine(engine);
    lua_State* L = engine->getLuaStack()->getLuaState();
    tolua_web_socket_open(L);
    register_web_socket_manual(L);
    lua_settop(L, 0);
    return L;
}

} // namespace tesmo::bench
