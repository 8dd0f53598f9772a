/*
 * Delivers the custom events of one name to a typed callback. The event name itself becomes the
 * listener ID, so listeners created with the same name share an ID.
 */
#include "core/EventListenerCustom.h"

#include "core/EventCustom.h"

#include <new>

namespace tesmo
{

EventListenerCustom::EventListenerCustom() = default;

EventListenerCustom::~EventListenerCustom() = default;

EventListenerCustom* EventListenerCustom::create(const std::string& eventName, const CustomCallback& callback)
{
    auto* listener = new (std::nothrow) EventListenerCustom();
    if (listener != nullptr && listener->init(eventName, callback))
    {
        listener->autorelease();
        return listener;
    }
    // Reached with null after a failed allocation, where delete does nothing, or with a listener
    // whose init() failed.
    delete listener;
    return nullptr;
}

bool EventListenerCustom::init(const ListenerID& listenerID, const CustomCallback& callback)
{
    onCustomEvent = callback;
    auto forward = [this](Event* event)
    {
        if (onCustomEvent)
            onCustomEvent(static_cast<EventCustom*>(event));
    };
    return EventListener::init(Type::CUSTOM, listenerID, forward);
}

bool EventListenerCustom::checkAvailable()
{
    // After init() the base test sees the forwarding lambda and passes, so the second test is what
    // refuses an empty callback.
    return EventListener::checkAvailable() && onCustomEvent;
}

EventListenerCustom* EventListenerCustom::clone()
{
    return create(_listenerID, onCustomEvent);
}

} // namespace tesmo
