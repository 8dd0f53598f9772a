#include "core/DeferredRelease.h"

#include "core/Ref.h"

#include <vector>

namespace tesmo
{

namespace
{

// The list of the release running on this thread; null when none runs.
thread_local std::vector<Ref*>* t_waiting = nullptr;

} // namespace

void DeferredRelease::release(Ref* object)
{
    if (object == nullptr)
        return;
    if (t_waiting != nullptr)
    {
        t_waiting->push_back(object);
        return;
    }
    std::vector<Ref*> waiting{object};
    t_waiting = &waiting;
    while (!waiting.empty())
    {
        Ref* next = waiting.back();
        waiting.pop_back();
        next->release();
    }
    t_waiting = nullptr;
}

} // namespace tesmo
