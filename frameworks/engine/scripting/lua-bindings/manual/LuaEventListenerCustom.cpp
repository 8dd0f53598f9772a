#include "scripting/lua-bindings/manual/LuaEventListenerCustom.h"

#include "core/EventCustom.h"
#include "core/EventListenerCustom.h"
#include "scripting/lua-bindings/manual/LuaListenerForwarding.h"

namespace tesmo
{

EventListenerCustom* LuaEventListenerCustom::create(const std::string& eventName)
{
    auto* listener = EventListenerCustom::create(eventName, nullptr);
    if (listener == nullptr)
        return nullptr;
    // The callback holds the listener, which owns it and so outlives every call.
    listener->onCustomEvent = [listener](EventCustom* event)
    { forwardListenerEvent(listener, ScriptHandlerMgr::HandlerType::EventCustom, event); };
    return listener;
}

} // namespace tesmo
