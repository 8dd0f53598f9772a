#pragma once

struct lua_State;

// Registers the Lua class "cc.XMLHttpRequest" (base "cc.Ref") over LuaMinXmlHttpRequest. None of
// its functions raises an error: calls with other argument counts, or on a gone object, do nothing.
int register_xml_http_request(lua_State* L);
