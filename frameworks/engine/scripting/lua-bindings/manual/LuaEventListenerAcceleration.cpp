#include "scripting/lua-bindings/manual/LuaEventListenerAcceleration.h"

#include "core/EventListenerAcceleration.h"
#include "core/ScriptEvent.h"
#include "scripting/lua-bindings/manual/LuaListenerForwarding.h"

namespace tesmo
{

EventListenerAcceleration* LuaEventListenerAcceleration::create()
{
    auto* listener = EventListenerAcceleration::create(nullptr);
    if (listener == nullptr)
        return nullptr;
    // The callback holds the listener, which owns it and so outlives every call.
    listener->onAccelerationEvent = [listener](Acceleration* acceleration, Event* event)
    {
        ListenerAccelerationData record{acceleration, event};
        forwardListenerEvent(listener, ScriptHandlerMgr::HandlerType::EventAcceleration, &record);
    };
    return listener;
}

} // namespace tesmo
