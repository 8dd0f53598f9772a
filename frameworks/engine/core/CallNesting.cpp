#include "core/CallNesting.h"

#include "core/Log.h"

#include <pthread.h>

namespace tesmo
{

std::uintptr_t CallNesting::readStackLimit(State& state)
{
    // Once per thread. For the main thread the C library reports the stack its size limit allows.
    std::uintptr_t limit = 1;
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0)
    {
        void* lowest = nullptr;
        std::size_t size = 0;
        if (pthread_attr_getstack(&attributes, &lowest, &size) == 0 && lowest != nullptr)
        {
            const auto low = reinterpret_cast<std::uintptr_t>(lowest);
            // A stack smaller than twice the margin keeps half of itself.
            const std::size_t margin = size >= 2 * kStackMargin ? kStackMargin : size / 2;
            limit = low + margin;
        }
        pthread_attr_destroy(&attributes);
    }
    state.stackLimit = limit;
    return limit;
}

CallNesting::Entry CallNesting::refuseHandler()
{
    State& state = t_state;
    if (state.bound == 0)
        return Entry::RefusedAgain;
    // Outside every handler there is nothing to unwind to: each call is refused on its own.
    if (state.depth > 0)
        state.bound = 0;
    return Entry::Refused;
}

void CallNesting::refuseWalk()
{
    State& state = t_state;
    if (state.bound == 0)
        return;
    log("%s: a walk of the tree stops where the stack runs short", kRefusedMessage);
    if (state.depth > 0)
        state.bound = 0;
}

} // namespace tesmo
