/*
 * Keeps keyboard observers in registration order and runs their handlers inside post, before it
 * returns. Each registration has its own serial, and post walks a list of serials rather than
 * iterators, which a handler changing registrations_ would invalidate.
 */
#include "platform/linux/KeyboardNotificationCenter.h"

#include <algorithm>
#include <utility>

namespace tesmo::platform
{

KeyboardNotificationCenter& KeyboardNotificationCenter::getInstance()
{
    static KeyboardNotificationCenter center;
    return center;
}

void KeyboardNotificationCenter::addObserver(const void* observer, Handler handler)
{
    // Serials are not reused, so an observer that removes and adds itself again during a post is
    // not called by that post a second time.
    registrations_.push_back({nextSerial_++, observer, std::move(handler)});
}

void KeyboardNotificationCenter::removeObserver(const void* observer)
{
    std::erase_if(registrations_, [observer](const Registration& r) { return r.observer == observer; });
}

bool KeyboardNotificationCenter::hasObserver(const void* observer) const
{
    return std::any_of(registrations_.begin(), registrations_.end(),
                       [observer](const Registration& r) { return r.observer == observer; });
}

const KeyboardNotificationCenter::Registration* KeyboardNotificationCenter::find(std::uint64_t serial) const
{
    auto it = std::find_if(registrations_.begin(), registrations_.end(),
                           [serial](const Registration& r) { return r.serial == serial; });
    // The pointer leads into the vector and holds only until registrations_ next changes.
    return it != registrations_.end() ? &*it : nullptr;
}

void KeyboardNotificationCenter::post(const KeyboardNotification& notification)
{
    std::vector<std::uint64_t> serials;
    for (const Registration& registration : registrations_)
        serials.push_back(registration.serial);
    // Handlers may add or remove observers: each is looked up again, and called
    // through a copy that outlives its own removal.
    for (std::uint64_t serial : serials)
    {
        const Registration* registration = find(serial);
        if (registration == nullptr)
            continue;
        Handler handler = registration->handler;
        handler(notification);
    }
}

} // namespace tesmo::platform
