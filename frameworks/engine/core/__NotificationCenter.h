#pragma once

#include "core/Ref.h"

#include <string>
#include <vector>

namespace tesmo
{

// The legacy notification centre, as far as scripts use it: script handlers
// observing notifications by name.
class __NotificationCenter : public Ref
{
public:
    static __NotificationCenter* getInstance();
    static void destroyInstance();

    // The target is not retained. A target already observing the name keeps its first handler.
    void registerScriptObserver(Ref* target, int handler, const std::string& name);
    void unregisterScriptObserver(Ref* target, const std::string& name);

    // The handler of the first observer of the name; 0 for an empty name or none.
    int getObserverHandlerByName(const std::string& name) const;

private:
    struct Observer
    {
        bool is(const Ref* observingTarget, const std::string& observedName) const
        {
            return target == observingTarget && name == observedName;
        }

        Ref* target;
        std::string name;
        int handler;
    };

    __NotificationCenter() = default;

    static __NotificationCenter* s_sharedInstance;

    std::vector<Observer> _observers;
};

} // namespace tesmo
