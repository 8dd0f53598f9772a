#pragma once

#include "platform/linux/SdkCallRecorder.h"

#include <functional>
#include <map>

namespace tesmo::platform
{

// Stand-in for the device's background tasks: the time the system grants an application that
// entered the background. Begun and ended tasks are recorded; the system's end of the granted
// time is played by tests with expireAll. Main thread only.
class BackgroundTasks
{
public:
    using Identifier = unsigned long;
    static constexpr Identifier kInvalid = 0;

    static BackgroundTasks& sharedInstance();

    // A new task; the handler runs when the granted time ends before the task does.
    Identifier beginBackgroundTask(std::function<void()> expirationHandler);
    // Ends a running task; an unknown or invalid identifier is ignored.
    void endBackgroundTask(Identifier task);

    size_t getRunningCount() const { return _running.size(); }
    SdkCallRecorder& recorder() { return _recorder; }

    // The granted time is over: every running task's handler runs, oldest first.
    void expireAll();
    void resetForTesting();

private:
    BackgroundTasks() = default;

    std::map<Identifier, std::function<void()>> _running;
    Identifier _next = 1;
    SdkCallRecorder _recorder;
};

} // namespace tesmo::platform
