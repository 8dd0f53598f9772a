#pragma once

#include "core/CallNesting.h"
#include "core/Ref.h"
#include "scripting/lua-bindings/manual/LuaValue.h"
#include "scripting/lua-bindings/manual/SecretBytes.h"

#include <functional>
#include <lua.hpp>

namespace tesmo
{

class __Array;

// The process's Lua virtual machine and the push and call operations through which the
// engine talks to it. Every call into Lua is protected: errors reach the scripts' global
// __G__TRACKBACK__ when they define one and never propagate into native code. Main thread
// only; calls may nest, to a bounded depth, and callers empty the shared Lua stack after each
// call.
class LuaStack : public Ref
{
public:
    // Native calls into scripts nested deeper than this are refused, as is one made when the stack
    // left is short (CallNesting): each level (the VM, a binding, the engine's dispatch, the call
    // back) costs a few kilobytes of native stack, and a phone's main thread has 1 MB of it.
    // Bindings reading table arguments count in the same depth.
    static constexpr int kMaxNestedCalls = CallNesting::kMaxHandlers;

    // A prepared stack, autoreleased.
    static LuaStack* create();

    ~LuaStack() override;

    lua_State* getLuaState() const { return _state; }

    // Appends "<path>/?.lua" to package.path.
    virtual void addSearchPath(const char* path);
    // Inserts the loader second in package.loaders, after the preload searcher.
    virtual void addLuaLoader(lua_CFunction func);
    // Forgets the module in package.loaded and requires it again; 1 for an empty name.
    virtual int reload(const char* moduleFileName);

    // Neutralises the object's user data (by its Lua id).
    virtual void removeScriptObjectByObject(Ref* object);
    // Drops the function stored under the handler id.
    virtual void removeScriptHandler(int handler);
    // Stores the handler's function under a second id and returns it; -1 without a function.
    // The function stays on the Lua stack.
    virtual int reallocateScriptHandler(int handler);

    // Runs the text as a chunk; its result as executeFunction reads it, 0 on any error.
    virtual int executeString(const char* codes);
    // Requires the file by name, so it runs once and through the script loader; always 0.
    virtual int executeScriptFile(const char* filename);
    // Whether the last executeScriptFile could not load or run its file.
    bool lastScriptFileFailed() const { return _lastScriptFileFailed; }
    // Calls the global function of that name without arguments; 0 when there is none.
    virtual int executeGlobalFunction(const char* functionName);
    // Empties the Lua stack.
    virtual void clean();

    // Each pushes exactly one value.
    virtual void pushInt(int intValue);
    virtual void pushFloat(float floatValue);
    virtual void pushLong(long longValue);
    virtual void pushBoolean(bool boolValue);
    virtual void pushString(const char* stringValue);
    virtual void pushString(const char* stringValue, int length);
    virtual void pushNil();
    // As user data of the object's class (nil when that class is not bound); the first push
    // gives the object its Lua id.
    virtual void pushObject(Ref* objectValue, const char* typeName);
    virtual void pushLuaValue(const LuaValue& value);
    virtual void pushLuaValueDict(const LuaValueDict& dict);
    virtual void pushLuaValueArray(const LuaValueArray& array);

    // Pushes the handler's function; false, with nothing pushed, when there is none.
    virtual bool pushFunctionByHandler(int handler);
    // Calls the function lying below the numArgs arguments on top of the stack and removes
    // it and them. Returns the integer value of its first result (a number or numeric text
    // cut toward zero and limited to the int range, a boolean as 1 or 0), else 0.
    virtual int executeFunction(int numArgs);
    // Calls the handler with the numArgs arguments on the stack, then empties the stack.
    virtual int executeFunctionByHandler(int handler, int numArgs);
    // Calls the handler with the arguments on the stack, asking for numResults results, and
    // appends them to the array last first (booleans, numbers and strings boxed, engine
    // objects themselves; other values are skipped). False for a missing handler or a failed
    // call, and when no results were asked for.
    virtual bool executeFunctionReturnArray(int handler, int numArgs, int numResults, __Array& resultArray);
    // Calls the handler with the arguments on the stack; on success the callback reads the
    // numResults results, which are removed afterwards. 1 on success, 0 on an error or a
    // missing handler (its arguments are removed). The stack is not emptied.
    virtual int executeFunction(int handler, int numArgs, int numResults,
                                const std::function<void(lua_State*, int)>& func);

    // Inside a call from native code, raises the Lua error "ASSERT FAILED ON LUA EXECUTE: <msg>"
    // and does not return; outside any call, returns false.
    virtual bool handleAssert(const char* msg);

    // Deciphering of ciphered scripts is on while both a key and a sign are set.
    virtual void setXXTEAKeyAndSign(const char* key, int keyLen, const char* sign, int signLen);
    // Wipes the key and the sign and switches deciphering off.
    virtual void cleanupXXTEAKeyAndSign();
    bool isXXTEAEnabled() const { return _xxteaEnabled; }

    // Loads a chunk, deciphering it first when it carries the sign, and leaves the function
    // (or an error message) on the stack. Returns the Lua load status.
    int luaLoadBuffer(lua_State* L, const char* chunk, int chunkSize, const char* chunkName);

    // The stack that owns the state, or null for a state not opened by a LuaStack.
    static LuaStack* fromLuaState(lua_State* L);

protected:
    // The start on another thread makes its stack without the autorelease pool.
    friend class LuaStackAhead;

    LuaStack() = default;
    // Opens the state and registers the modules; touches no engine object, so any one thread may
    // run it while no other runs Lua.
    bool init();

private:
    // Raises the call depth around one protected call. Past the deepest nesting a native stack
    // affords, the function is not called: the call fails with "handlers nested too deep".
    int protectedCall(int numArgs, int numResults, int errorHandlerIndex);
    // Pushes the error handler below the function at functionIndex (a negative index): it hands
    // the error to __G__TRACKBACK__ when the scripts define it, else logs the message with a
    // traceback; a refusal's chain passing on goes unreported. Returns its index for lua_pcall.
    int insertErrorHandler(int functionIndex);
    // executeFunction(numArgs) that also tells whether the call failed.
    int executeFunctionReportingFailure(int numArgs, bool& failed);

    lua_State* _state = nullptr;
    // The registry's reference to the error handler.
    int _errorHandler = LUA_NOREF;
    bool _xxteaEnabled = false;
    bool _lastScriptFileFailed = false;
    SecretBytes _xxteaKey;
    SecretBytes _xxteaSign;
};

} // namespace tesmo
