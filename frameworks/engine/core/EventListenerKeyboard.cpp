/*
 * Splits keyboard events between a press and a release callback. create() sets neither, so the
 * user assigns at least one before registering; the lambda from init() then picks between them for
 * each event.
 */
#include "core/EventListenerKeyboard.h"

#include <new>

namespace tesmo
{

const std::string EventListenerKeyboard::LISTENER_ID = "__cc_keyboard";

EventListenerKeyboard::EventListenerKeyboard() = default;

EventListenerKeyboard::~EventListenerKeyboard() = default;

EventListenerKeyboard* EventListenerKeyboard::create()
{
    auto* listener = new (std::nothrow) EventListenerKeyboard();
    if (listener != nullptr && listener->init())
    {
        listener->autorelease();
        return listener;
    }
    delete listener;
    return nullptr;
}

bool EventListenerKeyboard::init()
{
    auto forward = [this](Event* event)
    {
        auto* keyboardEvent = static_cast<EventKeyboard*>(event);
        // Chosen per event: with only onKeyReleased set, a press finds an empty callback and is
        // ignored, while the release is delivered.
        const KeyCallback& callback = keyboardEvent->isPressed() ? onKeyPressed : onKeyReleased;
        if (callback)
            callback(keyboardEvent->getKeyCode(), event);
    };
    return EventListener::init(Type::KEYBOARD, LISTENER_ID, forward);
}

bool EventListenerKeyboard::checkAvailable()
{
    // One callback is enough, since the lambda skips an empty one.
    return onKeyPressed || onKeyReleased;
}

EventListenerKeyboard* EventListenerKeyboard::clone()
{
    auto* listener = create();
    if (listener == nullptr)
        return nullptr;
    listener->onKeyPressed = onKeyPressed;
    listener->onKeyReleased = onKeyReleased;
    return listener;
}

} // namespace tesmo
