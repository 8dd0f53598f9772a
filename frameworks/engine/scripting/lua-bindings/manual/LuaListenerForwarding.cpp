/*
 * Wraps the listener and its event record in an ObjectEventData that lives for one call, and
 * returns what LuaEngine::handleEvent answers.
 */
#include "scripting/lua-bindings/manual/LuaListenerForwarding.h"

#include "core/EventListener.h"
#include "core/ScriptEvent.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"

namespace tesmo
{

int forwardListenerEvent(EventListener* listener, ScriptHandlerMgr::HandlerType type, void* record)
{
    ObjectEventData data{listener, record};
    return LuaEngine::getInstance()->handleEvent(type, &data);
}

} // namespace tesmo
