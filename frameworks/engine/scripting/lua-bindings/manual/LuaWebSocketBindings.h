#pragma once

struct lua_State;

// Declares "cc.WebSocket" with "create", "createByAProtocol", "createByProtocolArray",
// "getReadyState", "close" and "sendString". Wrong arguments raise tolua++'s argument error.
int tolua_web_socket_open(lua_State* L);

// Adds "registerScriptHandler" and "unregisterScriptHandler" to "cc.WebSocket".
int register_web_socket_manual(lua_State* L);
