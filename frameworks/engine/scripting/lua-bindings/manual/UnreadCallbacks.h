#pragma once

#include <lua.hpp>
#include <vector>

namespace tesmo::bindings
{

// Generated bindings whose native method takes a callback no script function can become: the
// binding passes an empty one. A script that hands such a binding a function would wait for a call
// that never comes; the binding says so in the log, and what works instead, once per binding in
// each Lua state. The generator writes both the telling and the recording of each such binding.
class UnreadCallbacks
{
public:
    // One argument position of a generated binding that is never read as a function.
    struct Site
    {
        const char* luaType;
        const char* luaName;
        // The stack values after the receiver (or class table) that the form takes, and the
        // stack position of the unread argument.
        int arguments;
        int position;
        lua_CFunction binding;
    };

    // Logs "<call>: the script function given is never called; <instead>" the first time in this
    // Lua state that the call was given one.
    static void tell(lua_State* L, const char* call, const char* instead);
    // Called by each generated registration; a site recorded again is kept once.
    static void record(const Site& site);
    // Every site registered so far, in the order first recorded.
    static std::vector<Site> sites();
    // Lets every call tell again in this Lua state.
    static void forgetToldForTesting(lua_State* L);
};

} // namespace tesmo::bindings
