/*
 * Resets the state that the listener types share and stores the function to call for an event.
 */
#include "core/EventListener.h"

namespace tesmo
{

EventListener::EventListener() = default;

EventListener::~EventListener() = default;

bool EventListener::init(Type type, const ListenerID& listenerID, const std::function<void(Event*)>& callback)
{
    _onEvent = callback;
    _type = type;
    _listenerID = listenerID;
    _isRegistered = false;
    _paused = true;
    _isEnabled = true;
    return true;
}

bool EventListener::checkAvailable()
{
    // A wrapping lambda always passes this test, whatever user callback it forwards to.
    return static_cast<bool>(_onEvent);
}

} // namespace tesmo
