/*
 * Keeps a list of script handlers in registration order, matched by target pointer and name,
 * behind one shared instance that is built on first use.
 */
#include "core/__NotificationCenter.h"

#include <algorithm>

namespace tesmo
{

__NotificationCenter* __NotificationCenter::s_sharedInstance = nullptr;

__NotificationCenter* __NotificationCenter::getInstance()
{
    if (s_sharedInstance == nullptr)
        s_sharedInstance = new __NotificationCenter();
    return s_sharedInstance;
}

void __NotificationCenter::destroyInstance()
{
    if (s_sharedInstance != nullptr)
        s_sharedInstance->release();
    // Cleared so that the next getInstance builds a new centre with no observers.
    s_sharedInstance = nullptr;
}

void __NotificationCenter::registerScriptObserver(Ref* target, int handler, const std::string& name)
{
    // The handler is not part of the match, so registering again with another handler changes
    // nothing. The target is only compared by address, never dereferenced.
    const bool observing = std::any_of(_observers.begin(), _observers.end(),
                                       [&](const Observer& observer) { return observer.is(target, name); });
    if (!observing)
        _observers.push_back(Observer{target, name, handler});
}

void __NotificationCenter::unregisterScriptObserver(Ref* target, const std::string& name)
{
    std::erase_if(_observers, [&](const Observer& observer) { return observer.is(target, name); });
}

int __NotificationCenter::getObserverHandlerByName(const std::string& name) const
{
    if (name.empty())
        return 0;
    // Targets play no part here: with several observers of one name, the earliest still registered
    // wins.
    auto found = std::find_if(_observers.begin(), _observers.end(),
                              [&](const Observer& observer) { return observer.name == name; });
    return found != _observers.end() ? found->handler : 0;
}

} // namespace tesmo
