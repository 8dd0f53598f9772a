#include "core/EventListenerTouchOneByOne.h"

#include "core/Touch.h"

#include <algorithm>
#include <new>
#include <vector>

namespace tesmo
{

const std::string EventListenerTouchOneByOne::LISTENER_ID = "__cc_touch_one_by_one";

namespace
{

// Every live one-by-one listener, so an ended touch can be dropped from all of
// them, clones and unregistered listeners included. Main thread only. Never
// destroyed, so listeners released during static destruction still find it.
std::vector<EventListenerTouchOneByOne*>& liveListeners()
{
    static auto* listeners = new std::vector<EventListenerTouchOneByOne*>();
    return *listeners;
}

} // namespace

EventListenerTouchOneByOne::EventListenerTouchOneByOne()
{
    liveListeners().push_back(this);
}

EventListenerTouchOneByOne::~EventListenerTouchOneByOne()
{
    auto& listeners = liveListeners();
    listeners.erase(std::find(listeners.begin(), listeners.end(), this));
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create()
{
    auto* listener = new (std::nothrow) EventListenerTouchOneByOne();
    if (listener != nullptr && listener->init())
    {
        listener->autorelease();
        return listener;
    }
    delete listener;
    return nullptr;
}

bool EventListenerTouchOneByOne::init()
{
    // The dispatcher calls the phase callbacks itself: no general callback.
    return EventListener::init(Type::TOUCH_ONE_BY_ONE, LISTENER_ID, nullptr);
}

bool EventListenerTouchOneByOne::checkAvailable()
{
    // Nothing can be claimed without onTouchBegan.
    return static_cast<bool>(onTouchBegan);
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::clone()
{
    auto* listener = create();
    if (listener == nullptr)
        return nullptr;
    listener->onTouchBegan = onTouchBegan;
    listener->onTouchMoved = onTouchMoved;
    listener->onTouchEnded = onTouchEnded;
    listener->onTouchCancelled = onTouchCancelled;
    listener->_claimedTouches = _claimedTouches;
    listener->_needSwallow = _needSwallow;
    return listener;
}

void EventListenerTouchOneByOne::forgetTouchEverywhere(Touch* touch)
{
    if (touch == nullptr)
        return;
    // Releasing a touch never destroys a listener, so the registry stays intact.
    for (EventListenerTouchOneByOne* listener : liveListeners())
        listener->releaseClaimedTouch(touch);
}

} // namespace tesmo
