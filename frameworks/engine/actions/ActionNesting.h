#pragma once

namespace tesmo
{

// Counts how many composite actions (sequences, spawns, repeats, eases, …) are passing a call on to
// their parts on this thread. A script can nest composites by hand as deeply as it likes; past
// kMaxDepth a composite does not reach into its parts (the first time with a log line), so that
// no starting, stepping, stopping, copying or reversing of such a nest overflows the stack. The
// same nest is cut at the same level by each of these calls, so no part deeper down is ever
// started without being stopped.
class ActionNesting
{
public:
    static constexpr int kMaxDepth = 1000;

    ActionNesting();
    ~ActionNesting()
    {
        if (_entered)
            --t_depth;
    }
    ActionNesting(const ActionNesting&) = delete;
    ActionNesting& operator=(const ActionNesting&) = delete;

    // False past the limit: the composite leaves its parts alone.
    explicit operator bool() const { return _entered; }

private:
    static thread_local int t_depth;
    bool _entered;
};

} // namespace tesmo
