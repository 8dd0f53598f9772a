/*
 * Builds the listener for batched touches: create allocates, initialises and autoreleases it, and
 * clone goes through create before copying the four phase callbacks.
 */
#include "core/EventListenerTouchAllAtOnce.h"

#include <new>

namespace tesmo
{

const std::string EventListenerTouchAllAtOnce::LISTENER_ID = "__cc_touch_all_at_once";

EventListenerTouchAllAtOnce::EventListenerTouchAllAtOnce() = default;

EventListenerTouchAllAtOnce::~EventListenerTouchAllAtOnce() = default;

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create()
{
    auto* listener = new (std::nothrow) EventListenerTouchAllAtOnce();
    if (listener != nullptr && listener->init())
    {
        listener->autorelease();
        return listener;
    }
    // Covers both failures: a null from the allocation, which delete ignores, and a listener whose
    // init returned false.
    delete listener;
    return nullptr;
}

bool EventListenerTouchAllAtOnce::init()
{
    // The dispatcher calls the phase callbacks itself: no general callback.
    return EventListener::init(Type::TOUCH_ALL_AT_ONCE, LISTENER_ID, nullptr);
}

bool EventListenerTouchAllAtOnce::checkAvailable()
{
    // One callback is enough: a listener with only onTouchesEnded set is available, so a phase's
    // callback must be tested before it is called.
    return onTouchesBegan || onTouchesMoved || onTouchesEnded || onTouchesCancelled;
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::clone()
{
    auto* listener = create();
    if (listener == nullptr)
        return nullptr;
    listener->onTouchesBegan = onTouchesBegan;
    listener->onTouchesMoved = onTouchesMoved;
    listener->onTouchesEnded = onTouchesEnded;
    listener->onTouchesCancelled = onTouchesCancelled;
    return listener;
}

} // namespace tesmo
