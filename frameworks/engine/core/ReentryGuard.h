#pragma once

namespace tesmo
{

// Marks an engine call on an object for as long as it runs, so that the same call, or another of
// its group, asked for again on that object from inside a handler the call raised is not run
// inside it. A table view reloading from its data source's count, a projection set from its own
// change event: each nested call asks its handlers again, so with several handler calls per level
// the work grows as their number to the power of the nesting. A call of a group that defers runs
// once more after the current one when it was asked for again; any other is refused. Either way
// the first such call logs one line naming it, and the later ones of the same outermost call go
// quietly.
//
// Nesting with no handler in between (the engine calling its own public steps, a delegate written
// in C++) is the engine's own and runs as usual: what makes a call re-entered is a handler level
// (CallNesting) between the two, unless the call is one that never nests in itself
// (Through::Anything). Main thread, as scripts are; the marks are kept per thread.
class ReentryGuard
{
public:
    enum class Nested
    {
        Refused,
        // The same call asked for again runs once more after the current one.
        RunsOnceMore,
    };

    enum class Through
    {
        // Only a call made from inside a handler is a nested one.
        Handlers,
        // Any call made while the first runs is, C++ delegates' included.
        Anything,
    };

    // group names the calls that exclude each other on one object (a string that lives as long as
    // the program); call names this one in the log line.
    ReentryGuard(const void* object, const char* group, const char* call, Nested nested = Nested::Refused,
                 Through through = Through::Handlers);
    ~ReentryGuard();
    ReentryGuard(const ReentryGuard&) = delete;
    ReentryGuard& operator=(const ReentryGuard&) = delete;

    // False when the call must not run now (refused, or deferred to the end of the current one).
    bool entered() const { return _entered; }
    // True when the call deferring was asked for again meanwhile: the caller runs it once more.
    // True at most once per outermost call.
    bool runsOnceMore();
    // Whether this call, not entered, was deferred rather than refused.
    bool deferred() const { return _deferred; }

private:
    bool _entered = true;
    bool _deferred = false;
    // The index of the mark this guard made, or -1 when it made none.
    int _mark = -1;
};

} // namespace tesmo
