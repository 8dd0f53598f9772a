/*
 * Ties a typed callback to an event name, which serves as the listener ID.
 */
#pragma once

#include "core/EventListener.h"

#include <functional>
#include <string>

namespace tesmo
{

class EventCustom;

// Listens to the custom events of one name.
class EventListenerCustom : public EventListener
{
public:
    using CustomCallback = std::function<void(EventCustom*)>;

    // An empty callback still yields a listener, but checkAvailable() fails until onCustomEvent is
    // set.
    static EventListenerCustom* create(const std::string& eventName, const CustomCallback& callback);
    ~EventListenerCustom() override;

    bool checkAvailable() override;
    EventListenerCustom* clone() override;

    CustomCallback onCustomEvent;

protected:
    EventListenerCustom();
    bool init(const ListenerID& listenerID, const CustomCallback& callback);
};

} // namespace tesmo
