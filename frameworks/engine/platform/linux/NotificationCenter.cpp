/*
 * Keeps registrations in a vector under a mutex and calls the matching handlers by name. A post
 * first notes the serials of the current matches, then fetches each handler again just before
 * calling it. A registration added during a post therefore waits for a later one.
 */
#include "platform/linux/NotificationCenter.h"

#include <algorithm>
#include <utility>

namespace tesmo
{

NotificationCenter& NotificationCenter::getInstance()
{
    static NotificationCenter center;
    return center;
}

void NotificationCenter::addObserver(const void* observer, const std::string& name, Handler handler)
{
    std::lock_guard<std::mutex> lock(_mutex);
    // Serials keep naming the same registration after erasures have shifted the vector.
    // Registering an observer twice for one name adds two entries, hence two calls.
    _registrations.push_back({_nextSerial++, observer, name, std::move(handler)});
}

void NotificationCenter::removeObserver(const void* observer)
{
    std::lock_guard<std::mutex> lock(_mutex);
    std::erase_if(_registrations, [observer](const Registration& r) { return r.observer == observer; });
}

bool NotificationCenter::findHandler(uint64_t serial, Handler& handler) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    auto it = std::find_if(_registrations.begin(), _registrations.end(),
                           [serial](const Registration& r) { return r.serial == serial; });
    if (it == _registrations.end())
        return false;
    // The copy keeps the function alive while it runs, even if it removes its own observer.
    handler = it->handler;
    return true;
}

void NotificationCenter::postNotification(const std::string& name)
{
    std::vector<uint64_t> serials;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        for (const auto& r : _registrations)
            if (r.name == name)
                serials.push_back(r.serial);
    }
    // Handlers run without the lock, so they may add or remove observers; each one is looked up
    // again first, so an observer removed meanwhile is skipped.
    for (uint64_t serial : serials)
    {
        Handler handler;
        if (findHandler(serial, handler))
            handler();
    }
}

} // namespace tesmo
