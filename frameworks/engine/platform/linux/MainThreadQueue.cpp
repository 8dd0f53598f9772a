/*
 * Collects tasks under a mutex and runs them later in batches. Posting appends to a shared vector,
 * and draining swaps that vector for an empty one before calling anything, so posting threads wait
 * only for the swap.
 */
#include "platform/linux/MainThreadQueue.h"

#include <utility>

namespace tesmo
{

MainThreadQueue& MainThreadQueue::getInstance()
{
    static MainThreadQueue queue;
    return queue;
}

void MainThreadQueue::post(std::function<void()> task)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _tasks.push_back(std::move(task));
}

size_t MainThreadQueue::drain()
{
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        batch.swap(_tasks);
    }
    // Run outside the lock: a task may post again.
    for (auto& task : batch)
        task();
    return batch.size();
}

size_t MainThreadQueue::pendingCount() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _tasks.size();
}

} // namespace tesmo
