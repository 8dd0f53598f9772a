#include "core/CallNesting.h"

#include "core/Log.h"

#include <pthread.h>

namespace tesmo
{

CallNesting::StackBounds CallNesting::stackBoundsAt(std::uintptr_t low, std::size_t size,
                                                    std::uintptr_t frame)
{
    if (frame < low || frame - low >= size)
        return {low, 0};
    // What lies above the frame is not to be had (the thread's first frames, and what the thread
    // keeps at the top of its stack, sanitizers' data included): the margin is taken from what is
    // left below it, and a stack left smaller than twice the margin keeps half of itself.
    const std::size_t left = frame - low;
    return {low, left >= 2 * kStackMargin ? kStackMargin : left / 2};
}

bool CallNesting::stackLowOnceRead(State& state, std::uintptr_t frame)
{
    // Once per thread. For the main thread the C library reports the stack its size limit allows.
    StackBounds bounds{0, 0};
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0)
    {
        void* lowest = nullptr;
        std::size_t size = 0;
        if (pthread_attr_getstack(&attributes, &lowest, &size) == 0 && lowest != nullptr)
            bounds = stackBoundsAt(reinterpret_cast<std::uintptr_t>(lowest), size, frame);
        pthread_attr_destroy(&attributes);
    }
    state.stackLow = bounds.low;
    state.stackMargin = bounds.margin;
    return frame - bounds.low < bounds.margin;
}

CallNesting::Entry CallNesting::enterHandlerSlowly(State& state)
{
    if (state.chain == RefusedChain::Unwinding)
        return Entry::RefusedQuietly;
    // A chain still marked raised was caught by a script, which ended it.
    if (state.chain == RefusedChain::Raised)
        endChain(state);
    if (state.depth < kMaxHandlers && !stackLowIn(state))
    {
        ++state.depth;
        return Entry::Entered;
    }
    state.chain = RefusedChain::Raised;
    state.reported = false;
    return Entry::Refused;
}

CallNesting::Report CallNesting::chainErrorArrives()
{
    State& state = t_state;
    if (state.chain != RefusedChain::Raised)
        return Report::NotTheChain;
    state.chain = RefusedChain::Arrived;
    if (state.reported)
        return Report::Quiet;
    state.reported = true;
    return Report::First;
}

void CallNesting::failedCallReturned(State& state)
{
    if (state.depth == 0)
        endChain(state);
    else if (state.chain == RefusedChain::Arrived)
    {
        // Outside every handler there is nothing to unwind to; inside one, the binding that
        // made this call fails when it returns.
        state.chain = RefusedChain::Unwinding;
        ++state.unwindings;
    }
}

void CallNesting::endChain(State& state)
{
    state.chain = RefusedChain::None;
    state.reported = false;
}

bool CallNesting::raisedAgain(State& state, unsigned unwindingsAtEntry)
{
    // Only the binding the chain unwinds through: a call the collector made meanwhile came later.
    if (unwindingsAtEntry == state.unwindings)
        return false;
    state.chain = RefusedChain::Raised;
    return true;
}

void CallNesting::refuseWalk()
{
    State& state = t_state;
    if (state.chain == RefusedChain::Unwinding)
        return;
    log("%s: a walk of the tree stops where the stack runs short", kRefusedMessage);
    if (state.depth == 0)
        return;
    state.chain = RefusedChain::Unwinding;
    ++state.unwindings;
    state.reported = true;
}

} // namespace tesmo
