/*
 * Declares a mouse listener with one optional callback per action; they are plain public members,
 * read when an event arrives, so they can be set at any time after create.
 */
#pragma once

#include "core/EventListener.h"

#include <functional>
#include <string>

namespace tesmo
{

class EventListenerMouse : public EventListener
{
public:
    static const std::string LISTENER_ID;

    using MouseCallback = std::function<void(Event*)>;

    static EventListenerMouse* create();
    ~EventListenerMouse() override;

    bool checkAvailable() override;
    EventListenerMouse* clone() override;

    MouseCallback onMouseDown;
    MouseCallback onMouseUp;
    MouseCallback onMouseMove;
    MouseCallback onMouseScroll;

private:
    EventListenerMouse();
    bool init();
};

} // namespace tesmo
