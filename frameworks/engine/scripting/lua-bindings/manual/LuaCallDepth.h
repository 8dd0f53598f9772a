#pragma once

namespace tesmo::bindings
{

// How deep native code is nested inside script code that native code called: a handler the
// engine calls, and a binding converting a table argument, whose reads may run script code, each
// make one level. Each level costs a few kilobytes of native stack, and a phone's main thread has
// 1 MB of it, so past the bound a level is refused. Main thread only, as scripts are.
class LuaCallDepth
{
public:
    static constexpr int kMaxNested = 100;

    // Enters one level; false, with nothing entered, at the bound.
    static bool enter()
    {
        if (s_depth >= kMaxNested)
            return false;
        ++s_depth;
        return true;
    }
    static void leave() { --s_depth; }
    // Whether any level is entered.
    static bool inside() { return s_depth > 0; }

    // The error a refused level raises in the script that asked for it.
    static constexpr const char* kRefusedMessage = "handlers nested too deep";

private:
    // Every handler call passes here: kept inline, it costs a handler call no more than the
    // count the stack kept before.
    inline static int s_depth = 0;
};

} // namespace tesmo::bindings
