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
    static bool enter();
    static void leave();
    // Whether any level is entered.
    static bool inside();

    // The error a refused level raises in the script that asked for it.
    static constexpr const char* kRefusedMessage = "handlers nested too deep";
};

} // namespace tesmo::bindings
