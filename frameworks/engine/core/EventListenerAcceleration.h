/*
 * Hands acceleration events to a typed callback. Instances come from create(), since the
 * constructor and init() are private.
 */
#pragma once

#include "core/EventListener.h"

#include <functional>
#include <string>

namespace tesmo
{

class Acceleration;

class EventListenerAcceleration : public EventListener
{
public:
    static const std::string LISTENER_ID;

    using AccelerationCallback = std::function<void(Acceleration*, Event*)>;

    // An empty callback is allowed: such a listener simply hears nothing.
    static EventListenerAcceleration* create(const AccelerationCallback& callback);
    ~EventListenerAcceleration() override;

    bool checkAvailable() override;
    EventListenerAcceleration* clone() override;

    // Looked up again at each event, so it may be replaced or emptied after creation.
    AccelerationCallback onAccelerationEvent;

private:
    EventListenerAcceleration();
    bool init(const AccelerationCallback& callback);
};

} // namespace tesmo
