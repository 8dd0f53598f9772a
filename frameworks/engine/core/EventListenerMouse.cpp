/*
 * Fans one general event callback out to four mouse callbacks: init hands the base class a lambda
 * that picks the member matching the event's type and calls it.
 */
#include "core/EventListenerMouse.h"

#include "core/EventMouse.h"

#include <new>

namespace tesmo
{

const std::string EventListenerMouse::LISTENER_ID = "__cc_mouse";

EventListenerMouse::EventListenerMouse() = default;

EventListenerMouse::~EventListenerMouse() = default;

EventListenerMouse* EventListenerMouse::create()
{
    auto* listener = new (std::nothrow) EventListenerMouse();
    if (listener != nullptr && listener->init())
    {
        listener->autorelease();
        return listener;
    }
    // Reached with null when the allocation failed, which delete ignores, or with a listener whose
    // init failed.
    delete listener;
    return nullptr;
}

bool EventListenerMouse::init()
{
    // Capturing this means the callbacks are looked up at each event, so they may be assigned or
    // replaced after create.
    auto forward = [this](Event* event)
    {
        const MouseCallback* callback = nullptr;
        // The cast is unchecked, so the event must be an EventMouse.
        switch (static_cast<EventMouse*>(event)->getMouseEventType())
        {
        case EventMouse::MouseEventType::MOUSE_DOWN:
            callback = &onMouseDown;
            break;
        case EventMouse::MouseEventType::MOUSE_UP:
            callback = &onMouseUp;
            break;
        case EventMouse::MouseEventType::MOUSE_MOVE:
            callback = &onMouseMove;
            break;
        case EventMouse::MouseEventType::MOUSE_SCROLL:
            callback = &onMouseScroll;
            break;
        default:
            break;
        }
        // Calling an empty std::function is an error, so unset callbacks are skipped here.
        if (callback != nullptr && *callback)
            (*callback)(event);
    };
    return EventListener::init(Type::MOUSE, LISTENER_ID, forward);
}

bool EventListenerMouse::checkAvailable()
{
    return true;
}

EventListenerMouse* EventListenerMouse::clone()
{
    // A fresh create gives the copy a lambda bound to itself rather than to this listener.
    auto* listener = create();
    if (listener == nullptr)
        return nullptr;
    listener->onMouseDown = onMouseDown;
    listener->onMouseUp = onMouseUp;
    listener->onMouseMove = onMouseMove;
    listener->onMouseScroll = onMouseScroll;
    return listener;
}

} // namespace tesmo
