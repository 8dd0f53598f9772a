/*
 * Adapts the generic event callback to one that takes the acceleration first. create() returns an
 * autoreleased listener, whose init() keeps the user's callback and gives the base class a lambda
 * that unpacks the event and calls it.
 */
#include "core/EventListenerAcceleration.h"

#include "core/EventAcceleration.h"

#include <new>

namespace tesmo
{

const std::string EventListenerAcceleration::LISTENER_ID = "__cc_acceleration";

EventListenerAcceleration::EventListenerAcceleration() = default;

EventListenerAcceleration::~EventListenerAcceleration() = default;

EventListenerAcceleration* EventListenerAcceleration::create(const AccelerationCallback& callback)
{
    auto* listener = new (std::nothrow) EventListenerAcceleration();
    if (listener != nullptr && listener->init(callback))
    {
        listener->autorelease();
        return listener;
    }
    delete listener;
    return nullptr;
}

bool EventListenerAcceleration::init(const AccelerationCallback& callback)
{
    onAccelerationEvent = callback;
    // Reads the member at call time, so a callback assigned later takes effect. The lambda is
    // bound to this object, which is why clone() goes through create() instead of copying
    // _onEvent.
    auto forward = [this](Event* event)
    {
        // Created without a callback, the listener hears nothing rather than failing.
        if (onAccelerationEvent)
            onAccelerationEvent(static_cast<EventAcceleration*>(event)->getAcceleration(), event);
    };
    return EventListener::init(Type::ACCELERATION, LISTENER_ID, forward);
}

bool EventListenerAcceleration::checkAvailable()
{
    return true;
}

EventListenerAcceleration* EventListenerAcceleration::clone()
{
    return create(onAccelerationEvent);
}

} // namespace tesmo
