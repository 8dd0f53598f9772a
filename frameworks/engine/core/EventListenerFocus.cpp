/*
 * Turns a focus event into a call with the two widgets. create() takes no callback, so
 * onFocusChanged must be assigned before the listener is registered, or checkAvailable() fails.
 */
#include "core/EventListenerFocus.h"

#include "core/EventFocus.h"

#include <new>

namespace tesmo
{

const std::string EventListenerFocus::LISTENER_ID = "__cc_focus_event";

EventListenerFocus::EventListenerFocus() = default;

EventListenerFocus::~EventListenerFocus() = default;

EventListenerFocus* EventListenerFocus::create()
{
    auto* listener = new (std::nothrow) EventListenerFocus();
    if (listener != nullptr && listener->init())
    {
        listener->autorelease();
        return listener;
    }
    delete listener;
    return nullptr;
}

bool EventListenerFocus::init()
{
    auto forward = [this](Event* event)
    {
        auto* focusEvent = static_cast<EventFocus*>(event);
        // The widget losing focus comes first. Both arguments have the same type, so a swap would
        // compile unnoticed.
        if (onFocusChanged)
            onFocusChanged(focusEvent->getWidgetLoseFocus(), focusEvent->getWidgetGetFocus());
    };
    return EventListener::init(Type::FOCUS, LISTENER_ID, forward);
}

bool EventListenerFocus::checkAvailable()
{
    return static_cast<bool>(onFocusChanged);
}

EventListenerFocus* EventListenerFocus::clone()
{
    // A new listener gets a lambda bound to itself; only the user's callback is carried over.
    auto* listener = create();
    if (listener == nullptr)
        return nullptr;
    listener->onFocusChanged = onFocusChanged;
    return listener;
}

} // namespace tesmo
