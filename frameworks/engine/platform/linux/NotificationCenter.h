#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace tesmo
{

// Named notifications delivered synchronously, on the posting thread, to every observer registered
// for the name, in the order of registration. Stands in for the platform's notification centre.
class NotificationCenter
{
public:
    using Handler = std::function<void()>;

    static NotificationCenter& getInstance();

    void addObserver(const void* observer, const std::string& name, Handler handler);
    // Forgets every registration of the observer; it is not called again, even by a post under way.
    void removeObserver(const void* observer);
    void postNotification(const std::string& name);

private:
    NotificationCenter() = default;

    struct Registration
    {
        uint64_t serial;
        const void* observer;
        std::string name;
        Handler handler;
    };

    bool findHandler(uint64_t serial, Handler& handler) const;

    mutable std::mutex _mutex;
    std::vector<Registration> _registrations;
    uint64_t _nextSerial = 1;
};

} // namespace tesmo
