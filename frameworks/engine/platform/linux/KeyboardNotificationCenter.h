#pragma once

#include "platform/linux/KeyboardNotification.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace tesmo::platform
{

// Delivers the keyboard's notices synchronously to every observer, in the order of
// registration. Stands in for the platform's notification centre for these notices.
// Main thread only.
class KeyboardNotificationCenter
{
public:
    using Handler = std::function<void(const KeyboardNotification&)>;

    static KeyboardNotificationCenter& getInstance();

    // An observer registered twice is called twice.
    void addObserver(const void* observer, Handler handler);
    // Forgets every registration of the observer; it is not called again, even by a post under way.
    void removeObserver(const void* observer);
    bool hasObserver(const void* observer) const;
    void post(const KeyboardNotification& notification);

private:
    KeyboardNotificationCenter() = default;

    struct Registration
    {
        std::uint64_t serial;
        const void* observer;
        Handler handler;
    };

    const Registration* find(std::uint64_t serial) const;

    std::vector<Registration> registrations_;
    std::uint64_t nextSerial_ = 1;
};

} // namespace tesmo::platform
