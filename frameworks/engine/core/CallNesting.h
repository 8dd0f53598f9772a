#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

namespace tesmo
{

// Where the chain of calls a refusal ends stands on one thread (see CallNesting).
enum class RefusedChain : unsigned char
{
    None,
    // Raised as a script error, on its way to the engine call that entered the script's level
    // (or caught by the script on the way, which ends it).
    Raised,
    // Seen by that call's error handler; the call has not returned yet.
    Arrived,
    // Back in native code: the engine call under way fails quietly until it returns to its script.
    Unwinding,
};

// CallNesting's state on one thread.
struct CallNestingState
{
    static constexpr std::size_t kUnread = std::numeric_limits<std::size_t>::max();

    int depth = 0;
    // Counts the times the chain went back to native code: a binding call entered before the last
    // of them is one the chain unwinds through, one entered since (by the collector) is not.
    unsigned unwindings = 0;
    RefusedChain chain = RefusedChain::None;
    // Whether the chain's refusal has been reported.
    bool reported = false;
    // The stack's low end and the margin kept above it; kUnread until this thread's stack is
    // read, 0 when the stack is unknown.
    std::uintptr_t stackLow = 0;
    std::size_t stackMargin = kUnread;
};

// How deep native code may nest calls into scripts and recursive walks of the tree on this thread.
// A handler the engine calls, and a binding converting a table argument (whose reads may run
// script code), each make one handler level, counted up to kMaxHandlers. The count alone does not
// bound the stack: a mix of handler levels and walks of deep trees spends it whatever either count
// says, so a handler level and a step of a walk are also refused when the stack left on the thread
// is below the margin. Both refusals say "handlers nested too deep".
//
// A refusal ends the chain of calls it is nested in, once: it is a script error, reported where it
// first reaches an engine call's error handler; from there each enclosing engine call goes on
// quietly (refusing calls into scripts, which belong to the failing chain) until it returns to the
// script that made it, where the error is raised again, unreported, up to the outermost handler.
// A handler that asks for several calls thus fails once instead of once per call at each level,
// and a script that catches the error ends the chain there: calls it makes afterwards run as usual.
class CallNesting
{
public:
    static constexpr int kMaxHandlers = 100;
    // Enough for the deepest stretch between two checks (a handler's way through the interpreter
    // and a binding to the next walk step or handler, and the refusal's report) under the address
    // sanitizer, whose frames are several times larger. A stack with less than twice this left
    // when first read keeps half of that instead.
    static constexpr std::size_t kStackMargin = 256 * 1024;
    static constexpr const char* kRefusedMessage = "handlers nested too deep";

    enum class Entry
    {
        Entered,
        // Refused: the caller raises the error, whose handler reports it.
        Refused,
        // Refused as part of a failing chain: nothing runs and nothing is reported.
        RefusedQuietly,
    };

    // What an error handler does with an error whose text ends with kRefusedMessage.
    enum class Report
    {
        // The chain's first arrival: report it.
        First,
        // The chain passing on: report nothing.
        Quiet,
        // Not the chain's (a script raised the same text): report it as any error.
        NotTheChain,
    };

    // Enters one handler level for a call into scripts.
    static Entry enterHandler()
    {
        State& state = t_state;
        if (state.chain == RefusedChain::None && state.depth < kMaxHandlers && !stackLowIn(state)) [[likely]]
        {
            ++state.depth;
            return Entry::Entered;
        }
        return enterHandlerSlowly(state);
    }
    // Leaves a handler level entered by enterHandler.
    static void leaveHandler(bool failed)
    {
        State& state = t_state;
        --state.depth;
        if (failed) [[unlikely]]
            failedCallReturned(state);
        else if (state.depth == 0)
            endChain(state);
    }
    // After a refused handler call, whose error has gone through the handler.
    static void refusedCallReturned() { failedCallReturned(t_state); }

    // Enters one level for a binding converting a table argument. When refused, the binding raises
    // kRefusedMessage in the script that called it.
    static bool enterConversion() { return enterHandler() == Entry::Entered; }
    static void leaveConversion()
    {
        State& state = t_state;
        if (--state.depth == 0)
            endChain(state);
    }

    // Called by an engine call's error handler for an error ending with kRefusedMessage.
    static Report chainErrorArrives();

    // One call from a script into native code. While it lasts, failsOnReturn says whether the
    // chain is unwinding through it, so that it raises kRefusedMessage into its script.
    class BindingCall
    {
    public:
        BindingCall() : _unwindings(t_state.unwindings) {}
        BindingCall(const BindingCall&) = delete;
        BindingCall& operator=(const BindingCall&) = delete;

        bool failsOnReturn() const
        {
            State& state = t_state;
            if (state.chain != RefusedChain::Unwinding) [[likely]]
                return false;
            return raisedAgain(state, _unwindings);
        }

    private:
        unsigned _unwindings;
    };

    // How many handler levels are entered.
    static int depth() { return t_state.depth; }
    static bool inside() { return t_state.depth > 0; }

    // For one step of a recursive walk of the tree: true, after reporting the refusal (once per
    // chain), when the stack left is below the margin; the step then stops there.
    static bool walkRefused()
    {
        if (!stackLowIn(t_state)) [[likely]]
            return false;
        refuseWalk();
        return true;
    }

    // Whether the stack left on this thread is below the margin.
    static bool stackLow() { return stackLowIn(t_state); }

    // The stack's bounds as read at a frame: the low end and the margin kept above it. A frame
    // outside [low, low + size) runs on a stack other than the one reported (a sanitizer's, a
    // signal's): the stack is unknown then, and never counts as low (margin 0).
    struct StackBounds
    {
        std::uintptr_t low;
        std::size_t margin;
    };
    static StackBounds stackBoundsAt(std::uintptr_t low, std::size_t size, std::uintptr_t frame);

private:
    using State = CallNestingState;

    static bool stackLowIn(State& state)
    {
        // The frame, not a local's address: the address sanitizer may place locals off the stack.
        // Below the low end, the difference wraps round above any margin.
        const auto frame = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
        if (frame - state.stackLow >= state.stackMargin) [[likely]]
            return false;
        return state.stackMargin != State::kUnread || stackLowOnceRead(state, frame);
    }
    static bool stackLowOnceRead(State& state, std::uintptr_t frame);
    static Entry enterHandlerSlowly(State& state);
    static void failedCallReturned(State& state);
    static void endChain(State& state);
    static bool raisedAgain(State& state, unsigned unwindingsAtEntry);
    static void refuseWalk();

    // Defined here and constant-initialised: each use reads the thread's block directly.
    static inline thread_local constinit State t_state{};
};

} // namespace tesmo
