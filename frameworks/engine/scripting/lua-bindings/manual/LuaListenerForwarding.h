#pragma once

#include "scripting/lua-bindings/manual/ScriptHandlerMgr.h"

namespace tesmo
{

class EventListener;

// Hands an event that a listener received to the Lua function ScriptHandlerMgr holds for the
// listener and the handler type at that moment, through LuaEngine::handleEvent. The record is
// the handler type's value record (ListenerTouchData and its siblings). Returns the
// function's integer result, 0 when there is none.
int forwardListenerEvent(EventListener* listener, ScriptHandlerMgr::HandlerType type, void* record);

} // namespace tesmo
