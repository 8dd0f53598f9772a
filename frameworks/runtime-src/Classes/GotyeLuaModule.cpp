/*
 * Binds the voice-chat kit to Lua: each script function reads its arguments from the stack, turns
 * them into kit types and passes the call on. Events come back through the single
 * GotyeLuaDelegate, which gotye_init creates, so gotye_register_delegate has no effect before it.
 * Opening the module stores a guard in the state's registry. That guard names the state under
 * which callbacks are filed and removes them when the state closes.
 */
#include "GotyeLuaModule.h"

#include "GotyeLuaDelegate.h"
#include "core/Log.h"
#include "platform/linux/GotyeAPI.h"

#include <optional>
#include <string>

using gotyeapi::GotyeAPI;
using gotyeapi::GotyeMediaType;
using gotyeapi::GotyeMessage;
using gotyeapi::GotyeMessageType;
using gotyeapi::GotyeUser;
using tesmo::GotyeLuaDelegate;

namespace
{

// Registry slot of the guard: installStateGuard writes it and owningState reads it, so both must
// use the same key.
constexpr const char* kStateKey = "libgotyeapi.state";
constexpr int kTalkMode = 0;
// Passed with each talk: 20000 ms is 20 seconds.
constexpr int kMaxTalkMilliseconds = 20000;

// Lives in the registry of every state that opened the module: when the state closes, its
// entries leave the delegate, so no callback outlives its state.
struct StateGuard
{
    lua_State* state;
};

// Finalizer of the guard. It uses the pointer stored in the guard instead of L, because the
// entries were filed under that pointer. A state that closes before gotye_init finds no delegate,
// and none is created for it.
int forgetClosingState(lua_State* L)
{
    const auto* guard = static_cast<const StateGuard*>(lua_touserdata(L, 1));
    if (guard != nullptr)
    {
        if (GotyeLuaDelegate* delegate = GotyeLuaDelegate::getInstance())
            delegate->forgetState(guard->state);
    }
    return 0;
}

// Opening the module again keeps the first guard. A replaced guard would be collected later, and
// its finalizer would drop the callbacks of a state that is still running.
void installStateGuard(lua_State* L)
{
    lua_getfield(L, LUA_REGISTRYINDEX, kStateKey);
    const bool installed = lua_isuserdata(L, -1);
    lua_pop(L, 1);
    if (installed)
        return;
    auto* guard = static_cast<StateGuard*>(lua_newuserdata(L, sizeof(StateGuard)));
    // Filled in before the metatable is attached, so the finalizer cannot meet an unset pointer.
    guard->state = L;
    lua_newtable(L);
    lua_pushcfunction(L, forgetClosingState);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    lua_setfield(L, LUA_REGISTRYINDEX, kStateKey);
}

// Entries are kept for the state that opened the module, so a call from a coroutine stays valid
// after the coroutine is gone; both see the same globals.
lua_State* owningState(lua_State* L)
{
    lua_getfield(L, LUA_REGISTRYINDEX, kStateKey);
    const auto* guard = static_cast<const StateGuard*>(lua_touserdata(L, -1));
    // The registry still refers to the guard, so the pointer stays valid after the pop.
    lua_pop(L, 1);
    return guard != nullptr ? guard->state : L;
}

// Strings and numbers read as text; anything else as nothing.
std::optional<std::string> optionalText(lua_State* L, int index)
{
    // An index past the top has type LUA_TNONE, so a missing argument counts as nothing, just like
    // nil or a boolean.
    if (lua_type(L, index) != LUA_TSTRING && lua_type(L, index) != LUA_TNUMBER)
        return std::nullopt;
    size_t length = 0;
    lua_pushvalue(L, index); // converted on a copy, so the argument stays a number
    const char* text = lua_tolstring(L, -1, &length);
    // Copied with its length, which keeps embedded zero bytes, and before the pop, after which Lua
    // may free the converted text.
    std::string value(text, length);
    lua_pop(L, 1);
    return value;
}

std::string textOrEmpty(lua_State* L, int index)
{
    return optionalText(L, index).value_or(std::string());
}

// Common start of a download and a playback: an audio message from the logged-in user, to which
// the caller adds a URL or a path.
GotyeMessage audioMessage()
{
    GotyeMessage message = GotyeMessage::createMessage(GotyeAPI::getInstance()->getLoginUser());
    message.type = GotyeMessageType::Audio;
    message.media.type = GotyeMediaType::Audio;
    return message;
}

// A repeated call initialises the kit again but keeps the existing delegate and its callbacks.
int gotyeInit(lua_State* L)
{
    GotyeAPI* kit = GotyeAPI::getInstance();
    kit->init(textOrEmpty(L, 1), textOrEmpty(L, 2));
    GotyeLuaDelegate::getOrCreateInstance();
    return 0;
}

int gotyeLogin(lua_State* L)
{
    const std::optional<std::string> name = optionalText(L, 1);
    if (!name)
    {
        tesmo::log("gotye_login needs a user name");
        return 0;
    }
    // A missing password reaches the kit as no value, distinct from an empty one. A numeric name
    // such as 42 logs in as "42".
    GotyeAPI::getInstance()->login(*name, optionalText(L, 2));
    return 0;
}

int gotyeLogout(lua_State*)
{
    GotyeAPI::getInstance()->logout();
    return 0;
}

int gotyeStartTalk(lua_State* L)
{
    GotyeAPI* kit = GotyeAPI::getInstance();
    const std::optional<std::string> target = optionalText(L, 1);
    kit->startTalk(target ? GotyeUser{*target} : kit->getLoginUser(), kTalkMode, false, kMaxTalkMilliseconds);
    return 0;
}

int gotyeStopTalk(lua_State* L)
{
    // Lua truth applies: nil, false and a missing argument give false, while 0 gives true.
    GotyeAPI::getInstance()->stopTalk(lua_toboolean(L, 1) != 0);
    return 0;
}

int gotyeSendText(lua_State* L)
{
    const std::optional<std::string> receiver = optionalText(L, 1);
    const std::optional<std::string> text = optionalText(L, 2);
    // Only presence is checked; an empty text is still sent.
    if (!receiver || !text)
    {
        tesmo::log("gotye_send_text needs a receiver and a text");
        return 0;
    }
    GotyeAPI::getInstance()->sendMessage(GotyeMessage::createTextMessage(GotyeUser{*receiver}, *text));
    return 0;
}

int gotyeClearAudios(lua_State*)
{
    GotyeAPI::getInstance()->clear_audios();
    return 0;
}

int gotyeDownloadMedia(lua_State* L)
{
    const std::optional<std::string> url = optionalText(L, 1);
    if (!url)
    {
        tesmo::log("gotye_download_media needs a URL");
        return 0;
    }
    GotyeMessage message = audioMessage();
    message.media.url = *url;
    GotyeAPI::getInstance()->downloadMediaInMessage(message);
    return 0;
}

int gotyePlayMessage(lua_State* L)
{
    const std::optional<std::string> path = optionalText(L, 1);
    if (!path)
    {
        tesmo::log("gotye_play_message needs a file path");
        return 0;
    }
    GotyeMessage message = audioMessage();
    message.media.path = *path;
    GotyeAPI::getInstance()->playMessage(message);
    return 0;
}

int gotyeStopPlayMessage(lua_State*)
{
    GotyeAPI::getInstance()->stopPlay();
    return 0;
}

int gotyeRegisterDelegate(lua_State* L)
{
    GotyeLuaDelegate* delegate = GotyeLuaDelegate::getInstance();
    if (delegate == nullptr)
        return 0;
    const std::optional<std::string> event = optionalText(L, 1);
    const std::optional<std::string> function = optionalText(L, 2);
    if (!event || !function)
    {
        tesmo::log("gotye_register_delegate needs an event name and a function name");
        return 0;
    }
    delegate->addCallback(owningState(L), *event, *function);
    return 0;
}

// Takes no function name: all functions this state registered for the event go at once.
int gotyeRemoveDelegate(lua_State* L)
{
    GotyeLuaDelegate* delegate = GotyeLuaDelegate::getInstance();
    const std::optional<std::string> event = optionalText(L, 1);
    if (delegate != nullptr && event)
        delegate->removeCallbacks(owningState(L), *event);
    return 0;
}

// The null pair ends the list for luaL_register.
const luaL_Reg kFunctions[] = {
    {"gotye_init", gotyeInit},
    {"gotye_login", gotyeLogin},
    {"gotye_logout", gotyeLogout},
    {"gotye_start_talk", gotyeStartTalk},
    {"gotye_stop_talk", gotyeStopTalk},
    {"gotye_send_text", gotyeSendText},
    {"gotye_clear_audios", gotyeClearAudios},
    {"gotye_download_media", gotyeDownloadMedia},
    {"gotye_play_message", gotyePlayMessage},
    {"gotye_stop_play_message", gotyeStopPlayMessage},
    {"gotye_register_delegate", gotyeRegisterDelegate},
    {"gotye_remove_delegate", gotyeRemoveDelegate},
    {nullptr, nullptr},
};

} // namespace

int luaopen_libgotyeapi(lua_State* L)
{
    const std::string first = lua_gettop(L) > 0 ? textOrEmpty(L, 1) : std::string();
    // The precision caps the logged argument at 200 bytes.
    tesmo::log("------>> luaopen, %.200s", first.c_str());
    installStateGuard(L);
    luaL_register(L, "libgotyeapi", kFunctions);
    return 1;
}
