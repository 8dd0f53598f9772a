/*
 * Passes the chat library's notifications on to global Lua functions that were registered by name.
 * One delegate, created on demand, listens to the library. Each handler names its event and
 * supplies a function that pushes the arguments; callScripts picks the matching entries and
 * callGlobal runs each on its own Lua state. Entries hold bare state pointers, so forgetState has
 * to run before a state is closed.
 */
#include "GotyeLuaDelegate.h"

#include "platform/linux/GotyeAPI.h"
#include "scripting/lua-bindings/manual/LuaStack.h"

#include <memory>

namespace tesmo
{

namespace
{

// The holder is built on first use and stays empty until getOrCreateInstance fills it.
std::unique_ptr<GotyeLuaDelegate>& instance()
{
    static std::unique_ptr<GotyeLuaDelegate> delegate;
    return delegate;
}

void pushText(lua_State* L, const std::string& text)
{
    // The explicit length keeps zero bytes inside the text.
    lua_pushlstring(L, text.data(), text.size());
}

} // namespace

// Null until a delegate has been created, so a caller can look without starting to listen.
GotyeLuaDelegate* GotyeLuaDelegate::getInstance()
{
    return instance().get();
}

GotyeLuaDelegate* GotyeLuaDelegate::getOrCreateInstance()
{
    std::unique_ptr<GotyeLuaDelegate>& delegate = instance();
    if (delegate == nullptr)
    {
        delegate.reset(new GotyeLuaDelegate());
        // Done only on creation; later calls return the same delegate without adding it as a
        // listener again.
        gotyeapi::GotyeAPI::getInstance()->addListener(*delegate);
    }
    return delegate.get();
}

void GotyeLuaDelegate::destroyInstanceForTesting()
{
    std::unique_ptr<GotyeLuaDelegate>& delegate = instance();
    // The library must let go of the delegate before it is destroyed, or it would notify a dead
    // object.
    if (delegate != nullptr)
        gotyeapi::GotyeAPI::getInstance()->removeListener(*delegate);
    delegate.reset();
}

void GotyeLuaDelegate::addCallback(lua_State* state, const std::string& eventName,
                                   const std::string& functionName)
{
    // Duplicates are kept: the same function added twice for one event runs twice per
    // notification.
    _callbacks.push_back({state, eventName, functionName});
}

void GotyeLuaDelegate::removeCallbacks(lua_State* state, const std::string& eventName)
{
    // Both the state and the event must match; the function name is not compared, so every
    // function this state has for the event goes at once.
    std::erase_if(_callbacks, [&](const gotyeLua_Callback& callback)
                  { return callback.state == state && callback.eventName == eventName; });
}

void GotyeLuaDelegate::forgetState(lua_State* state)
{
    std::erase_if(_callbacks, [state](const gotyeLua_Callback& callback) { return callback.state == state; });
}

// Functions run in the order they were added, and one removed during the round is still called in
// it. The arguments are pushed afresh for each entry, as entries may belong to different states.
void GotyeLuaDelegate::callScripts(const char* eventName, const ArgumentPusher& pushArguments) const
{
    // A copy: functions that add or remove entries change what the next notification calls.
    const std::vector<gotyeLua_Callback> callbacks = _callbacks;
    for (const gotyeLua_Callback& callback : callbacks)
    {
        if (callback.eventName == eventName)
            callGlobal(callback, pushArguments);
    }
}

void GotyeLuaDelegate::callGlobal(const gotyeLua_Callback& callback, const ArgumentPusher& pushArguments)
{
    lua_State* L = callback.state;
    // Every way out restores this height, so neither leftover values nor the error message of a
    // failed lua_pcall pile up on the stack.
    const int top = lua_gettop(L);
    // Raw, so a global table that raises on unknown names cannot raise outside a protected call.
    lua_pushlstring(L, callback.functionName.data(), callback.functionName.size());
    lua_rawget(L, LUA_GLOBALSINDEX);
    // The name is looked up at each notification, so a script may define or replace the function
    // after registering it. Until it exists, the entry is skipped silently.
    if (!lua_isfunction(L, -1))
    {
        lua_settop(L, top);
        return;
    }
    // The pusher must return exactly the number of values it pushed, since the call takes that
    // many off the stack above the function. An empty pusher means no arguments.
    const int argumentCount = pushArguments ? pushArguments(L) : 0;
    // Through the engine's stack, so the scripts' error handler sees a failing function.
    if (LuaStack* stack = LuaStack::fromLuaState(L))
        stack->executeFunction(argumentCount);
    else
        lua_pcall(L, argumentCount, 0, 0);
    lua_settop(L, top);
}

void GotyeLuaDelegate::onLogin(int code, const gotyeapi::GotyeUser& /*user*/)
{
    callScripts("onLogin",
                [code](lua_State* L)
                {
                    lua_pushinteger(L, code);
                    return 1;
                });
}

void GotyeLuaDelegate::onLogout(int code)
{
    callScripts("onLogout",
                [code](lua_State* L)
                {
                    lua_pushinteger(L, code);
                    return 1;
                });
}

void GotyeLuaDelegate::onStartTalk(int code, const gotyeapi::GotyeUser& /*target*/, bool /*realtime*/)
{
    callScripts("onStartTalk",
                [code](lua_State* L)
                {
                    lua_pushinteger(L, code);
                    return 1;
                });
}

void GotyeLuaDelegate::onStopTalk(int code, bool /*realtime*/, const gotyeapi::GotyeMessage& /*message*/,
                                  bool /*cancelled*/)
{
    callScripts("onStopTalk",
                [code](lua_State* L)
                {
                    lua_pushinteger(L, code);
                    return 1;
                });
}

void GotyeLuaDelegate::onSendMessage(int /*code*/, const gotyeapi::GotyeMessage& message)
{
    // Capturing the message by reference works because callScripts runs the pusher before it
    // returns. The push order is the parameter order in Lua: url, text, duration.
    callScripts("onSendMessage",
                [&message](lua_State* L)
                {
                    pushText(L, message.media.url);
                    pushText(L, message.text);
                    lua_pushinteger(L, message.media.duration);
                    return 3;
                });
}

void GotyeLuaDelegate::onDownloadMediaInMessage(int /*code*/, const gotyeapi::GotyeMessage& message)
{
    // Downloads for other message types never reach the scripts.
    if (message.type != gotyeapi::GotyeMessageType::Audio)
        return;
    callScripts("onDownloadMediaInMessage",
                [&message](lua_State* L)
                {
                    pushText(L, message.media.url);
                    pushText(L, message.media.path);
                    return 2;
                });
}

void GotyeLuaDelegate::onPlayStart(int /*code*/, const gotyeapi::GotyeMessage& /*message*/)
{
    callScripts("onPlayStart", nullptr);
}

void GotyeLuaDelegate::onPlayStop()
{
    callScripts("onPlayStop", nullptr);
}

} // namespace tesmo
