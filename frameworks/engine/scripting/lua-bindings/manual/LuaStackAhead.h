#pragma once

#include "core/AheadSlot.h"
#include "scripting/lua-bindings/manual/LuaStack.h"

#include <utility>

namespace tesmo
{

// The Lua stack's start (the state opened and every script module registered: some thirteen million
// instructions) run on another thread while the program starts, for the engine to take when it is
// first asked for instead of starting its own then.
class LuaStackAhead
{
public:
    // Promises a start: from now on take() waits for it, so fulfil() must follow, on any thread. The
    // object drops a stack nobody took when it goes.
    static LuaStackAhead promise();

    // Starts the stack and hands it to take(); once. No other thread may run Lua meanwhile.
    void fulfil();

    // The stack a promised start made, once it is done, for the caller to own, and the one the native
    // bridge calls into from now on; null when none was promised or it was taken already. Main thread.
    static LuaStack* take();

private:
    explicit LuaStackAhead(AheadSlot<LuaStack>::Promise promised) : _promised(std::move(promised)) {}

    AheadSlot<LuaStack>::Promise _promised;
};

} // namespace tesmo
