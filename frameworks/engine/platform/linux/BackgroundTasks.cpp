/*
 * Hands out numbered background tasks, keeps each one's expiry handler in a map ordered by number
 * until the task ends, and passes each begin and each effective end to the recorder.
 */
#include "platform/linux/BackgroundTasks.h"

#include <string>
#include <vector>

namespace tesmo::platform
{

BackgroundTasks& BackgroundTasks::sharedInstance()
{
    static BackgroundTasks tasks;
    return tasks;
}

BackgroundTasks::Identifier BackgroundTasks::beginBackgroundTask(std::function<void()> expirationHandler)
{
    const Identifier task = _next++;
    _running.emplace(task, std::move(expirationHandler));
    _recorder.record("UIApplication", "beginBackgroundTaskWithExpirationHandler:", {std::to_string(task)});
    return task;
}

void BackgroundTasks::endBackgroundTask(Identifier task)
{
    if (_running.erase(task) == 0)
        return;
    _recorder.record("UIApplication", "endBackgroundTask:", {std::to_string(task)});
}

// Expiry removes no task itself: one whose handler does not call endBackgroundTask stays in the
// map and would expire again next time.
void BackgroundTasks::expireAll()
{
    // Handlers end their tasks, so they run from a copy.
    std::vector<std::function<void()>> handlers;
    for (const auto& [task, handler] : _running)
        handlers.push_back(handler);
    for (const std::function<void()>& handler : handlers)
    {
        if (handler)
            handler();
    }
}

void BackgroundTasks::resetForTesting()
{
    _running.clear();
    _next = 1;
    _recorder.clear();
}

} // namespace tesmo::platform
