#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace tesmo
{

// Work that other threads hand to the main thread, run in the order it was posted. It stands in for
// the main run loop of the device: RunLoop drains it on every pass, and tests drain it by hand.
class MainThreadQueue
{
public:
    static MainThreadQueue& getInstance();

    // Safe from any thread.
    void post(std::function<void()> task);

    // Runs every task posted before the call; tasks posted while it runs wait for the next drain.
    // Returns how many ran. Main thread only.
    size_t drain();

    size_t pendingCount() const;

private:
    MainThreadQueue() = default;

    mutable std::mutex _mutex;
    std::vector<std::function<void()>> _tasks;
};

} // namespace tesmo
