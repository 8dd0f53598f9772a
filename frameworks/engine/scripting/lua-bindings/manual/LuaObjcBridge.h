#pragma once

#include "platform/linux/NativeValue.h"

#include <lua.hpp>

namespace tesmo
{

// The script side of the native class-method bridge: the global table "LuaObjcBridge" with
// the one function "callStaticMethod" (class name, method name, table of arguments or nil),
// which calls a class method registered in the NativeClassRegistry. It answers true and the
// method's result, or false and one of the error codes below. Main thread only.
class LuaObjcBridge
{
public:
    enum ErrorCode : int
    {
        // Not exactly three arguments, or a class or method name that is no string.
        InvalidParameters = -1,
        ClassNotFound = -2,
        // The method name makes no selector.
        SelectorNotMade = -3,
        // The native side threw while the call was prepared or made; logged.
        NativeException = -4,
        MethodNotFound = -5,
    };

    // Records the state as the LuaBridge state and stores the global "LuaObjcBridge".
    static int luaopen_luaoc(lua_State* L);

    // The function behind "callStaticMethod"; always two results.
    static int callObjcStaticMethod(lua_State* L);

    // One Lua value for a native object: nil, a boolean or number by the number's type code, a
    // string, a table for a dictionary (recursively), or an object's description text.
    static void pushValue(lua_State* L, const platform::NativeValue& value);
};

} // namespace tesmo
