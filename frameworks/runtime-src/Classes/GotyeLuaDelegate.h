#pragma once

#include "platform/linux/GotyeDelegate.h"

#include <lua.hpp>

#include <functional>
#include <string>
#include <vector>

namespace tesmo
{

// One script function named for a voice-chat event.
struct gotyeLua_Callback
{
    lua_State* state = nullptr;
    std::string eventName;
    std::string functionName;
};

// Turns the voice-chat kit's notifications into calls of the global Lua functions that scripts
// named per event (see GotyeLuaModule.h for the events and what the functions receive). One
// exists per process, from the scripts' first gotye_init on, and listens to the kit. Main thread
// only.
class GotyeLuaDelegate : public gotyeapi::GotyeDelegate
{
public:
    // Null until created.
    static GotyeLuaDelegate* getInstance();
    // Creates the delegate on the first call and adds it to the kit's listeners.
    static GotyeLuaDelegate* getOrCreateInstance();
    // Stops listening and forgets the delegate, as if no gotye_init had run.
    static void destroyInstanceForTesting();

    // The same pair may be added several times; each entry is called.
    void addCallback(lua_State* state, const std::string& eventName, const std::string& functionName);
    // Removes every entry of the state with that event name.
    void removeCallbacks(lua_State* state, const std::string& eventName);
    // The state is closing: its entries go.
    void forgetState(lua_State* state);
    const std::vector<gotyeLua_Callback>& getCallbacks() const { return _callbacks; }

    void onLogin(int code, const gotyeapi::GotyeUser& user) override;
    void onLogout(int code) override;
    void onStartTalk(int code, const gotyeapi::GotyeUser& target, bool realtime) override;
    void onStopTalk(int code, bool realtime, const gotyeapi::GotyeMessage& message, bool cancelled) override;
    void onSendMessage(int code, const gotyeapi::GotyeMessage& message) override;
    void onDownloadMediaInMessage(int code, const gotyeapi::GotyeMessage& message) override;
    void onPlayStart(int code, const gotyeapi::GotyeMessage& message) override;
    void onPlayStop() override;

private:
    // Pushes the event's arguments on the state and says how many.
    using ArgumentPusher = std::function<int(lua_State*)>;

    GotyeLuaDelegate() = default;

    void callScripts(const char* eventName, const ArgumentPusher& pushArguments) const;
    static void callGlobal(const gotyeLua_Callback& callback, const ArgumentPusher& pushArguments);

    std::vector<gotyeLua_Callback> _callbacks;
};

} // namespace tesmo
