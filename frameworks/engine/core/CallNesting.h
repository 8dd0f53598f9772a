#pragma once

#include <cstddef>
#include <cstdint>

namespace tesmo
{

// CallNesting's state on one thread.
struct CallNestingState
{
    int depth = 0;
    // The handler bound, or 0 while a refusal unwinds.
    int bound = 100;
    // The lowest frame address that leaves the margin; 0 until this thread's stack is read.
    std::uintptr_t stackLimit = 0;
};

// How deep native code may nest calls into scripts and recursive walks of the tree on this thread.
// A handler the engine calls, and a binding converting a table argument (whose reads may run
// script code), each make one handler level, counted up to kMaxHandlers. The count alone does not
// bound the stack: a mix of handler levels and walks of deep trees spends it whatever either count
// says, so a handler level and a step of a walk are also refused when the stack left on the thread
// is below kStackMargin. Both refusals say "handlers nested too deep".
//
// Once a handler level is refused, every later call into scripts is refused too, quietly, until the
// outermost handler returns: the nesting that reached the bound ends there instead of trying again
// from each level below it, which for a handler that asks for several calls would cost their
// number to the power of the depth. So one refusal is reported per outermost call.
class CallNesting
{
public:
    static constexpr int kMaxHandlers = 100;
    static_assert(CallNestingState{}.bound == kMaxHandlers);
    // Enough for the deepest stretch between two checks (a handler's way through the interpreter
    // and a binding to the next walk step or handler, and the refusal's report) under the address
    // sanitizer, whose frames are several times larger.
    static constexpr std::size_t kStackMargin = 256 * 1024;
    static constexpr const char* kRefusedMessage = "handlers nested too deep";

    enum class Entry
    {
        Entered,
        // The first refusal of an outermost call: the caller reports it.
        Refused,
        // A later one: nothing to report.
        RefusedAgain,
    };

    // Enters one handler level for a call into scripts.
    static Entry enterHandler()
    {
        State& state = t_state;
        if (state.depth < state.bound && !stackLowIn(state))
        {
            ++state.depth;
            return Entry::Entered;
        }
        return refuseHandler();
    }
    // Enters one level for a binding converting a table argument: refused at the count or the
    // stack only, since its refusal is an error raised in the script that called it.
    static bool enterConversion()
    {
        State& state = t_state;
        if (state.depth >= kMaxHandlers || stackLowIn(state))
            return false;
        ++state.depth;
        return true;
    }
    static void leave()
    {
        State& state = t_state;
        if (--state.depth == 0)
            state.bound = kMaxHandlers;
    }
    // How many handler levels are entered.
    static int depth() { return t_state.depth; }
    static bool inside() { return t_state.depth > 0; }

    // For one step of a recursive walk of the tree: true, after reporting the refusal (once per
    // outermost call), when the stack left is below the margin; the step then stops there.
    static bool walkRefused()
    {
        if (!stackLowIn(t_state)) [[likely]]
            return false;
        refuseWalk();
        return true;
    }

    // Whether the stack left on this thread is below the margin.
    static bool stackLow() { return stackLowIn(t_state); }

private:
    using State = CallNestingState;

    static bool stackLowIn(State& state)
    {
        std::uintptr_t limit = state.stackLimit;
        if (limit == 0) [[unlikely]]
            limit = readStackLimit(state);
        // The frame, not a local's address: the address sanitizer may place locals off the stack.
        return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)) < limit;
    }
    static std::uintptr_t readStackLimit(State& state);
    static Entry refuseHandler();
    static void refuseWalk();

    // Defined here and constant-initialised: each use reads the thread's block directly.
    static inline thread_local constinit State t_state{};
};

} // namespace tesmo
