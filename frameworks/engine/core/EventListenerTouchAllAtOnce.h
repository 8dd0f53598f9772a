#pragma once

#include "core/EventListener.h"

#include <functional>
#include <string>
#include <vector>

namespace tesmo
{

class Touch;

// Receives, in one call per phase, every touch that no swallowing one-by-one
// listener kept for itself.
class EventListenerTouchAllAtOnce : public EventListener
{
public:
    static const std::string LISTENER_ID;

    using TouchesCallback = std::function<void(const std::vector<Touch*>&, Event*)>;

    static EventListenerTouchAllAtOnce* create();
    ~EventListenerTouchAllAtOnce() override;

    bool checkAvailable() override;
    EventListenerTouchAllAtOnce* clone() override;

    TouchesCallback onTouchesBegan;
    TouchesCallback onTouchesMoved;
    TouchesCallback onTouchesEnded;
    TouchesCallback onTouchesCancelled;

private:
    EventListenerTouchAllAtOnce();
    bool init();
};

} // namespace tesmo
