#pragma once

#include "core/Event.h"

#include <string>

namespace tesmo
{

// A named notification; its name is the listener ID of its listeners.
class EventCustom : public Event
{
public:
    explicit EventCustom(const std::string& eventName);
    ~EventCustom() override;

    const std::string& getEventName() const { return _eventName; }

    // Not owned.
    void setUserData(void* data) { _userData = data; }
    void* getUserData() const { return _userData; }

private:
    void* _userData = nullptr;
    std::string _eventName;
};

} // namespace tesmo
