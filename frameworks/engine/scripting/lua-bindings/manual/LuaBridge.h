#pragma once

#include "scripting/lua-bindings/manual/LuaValue.h"

#include <lua.hpp>

namespace tesmo
{

class LuaStack;

// Keeps Lua functions handed to native platform code under small integer ids (the first is 1),
// with a retain count, so that the platform code can push one back later and call it through
// the stack. Nothing lowers the counts: a function handed over stays referenced for the run.
class LuaBridge
{
public:
    // The Lua engine's stack.
    static LuaStack* getStack();

    // The state pushLuaFunctionById works on; set by the stack that opens it.
    static lua_State* getLuaState() { return s_luaState; }
    static void setLuaState(lua_State* L) { s_luaState = L; }

    // The id of the function at the index (created on its first retain) after raising its
    // count by one; the new count goes to retainCountReturn when given. 0 for a value that is
    // not a function.
    static int retainLuaFunction(lua_State* L, int functionIndex, int* retainCountReturn);

    // Finds the function with the id: leaves the id table and, on top of it, the function on
    // the stack and returns -1; otherwise leaves the stack as it was and returns 0.
    static int pushLuaFunctionById(int functionId);

    // Calls the function with the id, with the dictionary as its only argument (no argument
    // for null), under the stack's error handling, and leaves the Lua stack as it found it.
    // The function's result as LuaStack::executeFunction reads it; 0, calling nothing, when
    // there is no function with the id.
    static int executeFunctionById(int functionId, const LuaValueDict* argument);

private:
    static lua_State* s_luaState;
    static int s_newFunctionId;
};

} // namespace tesmo
