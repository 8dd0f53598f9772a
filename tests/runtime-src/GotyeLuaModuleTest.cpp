/*
 * Drives the libgotyeapi Lua functions from both ends: scripts call them and the kit's recorder
 * shows what arrived, or the test posts notifications and the script functions registered by name
 * write down what they were given. Posted notifications wait until the kit's mainLoop runs, which
 * a test calls itself or leaves to a Scheduler timer. The delegate and the kit are singletons
 * shared by all Lua states, so they are reset around each test.
 */
#include "GotyeLuaModule.h"

#include "GotyeLuaDelegate.h"
#include "core/Scheduler.h"
#include "platform/linux/GotyeAPI.h"
#include "scripting/LuaTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

using gotyeapi::GotyeAPI;
using gotyeapi::GotyeDelegate;
using gotyeapi::GotyeMediaType;
using gotyeapi::GotyeMessage;
using gotyeapi::GotyeMessageType;
using gotyeapi::GotyeUser;

class GotyeLuaModuleTest : public LuaEngineTest
{
protected:
    void SetUp() override
    {
        LuaEngineTest::SetUp();
        // Entries or kit state left by an earlier test would otherwise show up in this one.
        forget();
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(luaopen_libgotyeapi(L), 1);
        EXPECT_TRUE(lua_istable(L, -1));
        // Drops the module table, so a test can later expect an empty stack.
        lua_settop(L, 0);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "tesmo: ------>> luaopen, \n");
        // Script functions write what reaches them into "events".
        runLua(L, "events = {} "
                  "function note(...) local parts = {...} "
                  "  for i = 1, select('#', ...) do parts[i] = tostring(parts[i]) end "
                  "  events[#events + 1] = table.concat(parts, ',') end "
                  "function onLoginA(code) note('A', code) end "
                  "function onLoginB(code) note('B', code) end "
                  "function sent(url, text, duration) note('sent', url, text, duration) end "
                  "function downloaded(url, path) note('downloaded', url, path) end "
                  "function played(...) note('played', select('#', ...)) end");
    }

    void TearDown() override
    {
        forget();
        LuaEngineTest::TearDown();
    }

    static void forget()
    {
        GotyeLuaDelegate::destroyInstanceForTesting();
        GotyeAPI::getInstance()->resetForTesting();
    }

    // Reading also empties the list, so each check sees just what was noted since the previous
    // one.
    std::string events()
    {
        return evalString(L, "local e = table.concat(events, '; ') events = {} return e");
    }

    // Only queues the notification; nothing reaches a script before the next pump. The code is
    // captured by value because the lambda outlives this call.
    static void raiseLogin(int code)
    {
        GotyeAPI::getInstance()->post([code](GotyeDelegate& listener)
                                      { listener.onLogin(code, GotyeUser{"me"}); });
    }

    static void pump() { GotyeAPI::getInstance()->mainLoop(); }
};

TEST_F(GotyeLuaModuleTest, CallsReachTheKitWithTheScriptsArguments)
{
    struct Case
    {
        const char* script;
        std::vector<std::string> calls;
    };
    // The order matters, since the kit's state carries over from case to case. After bob logs in,
    // calls without a name use "bob"; naming carol or dave doesn't change that, and after the
    // logout the name is empty. A table as password counts as none, and a login without a name or
    // a text without its content makes no call.
    const Case cases[] = {
        {"libgotyeapi.gotye_init('key', 'com.example.game')", {"GotyeAPI init <app key>, com.example.game"}},
        {"libgotyeapi.gotye_login('alice', 'secret')", {"GotyeAPI login alice, <password>"}},
        {"libgotyeapi.gotye_login('bob', {})", {"GotyeAPI login bob"}},
        {"libgotyeapi.gotye_login()", {}},
        {"libgotyeapi.gotye_start_talk()", {"GotyeAPI startTalk bob, 0, 0, 20000"}},
        {"libgotyeapi.gotye_start_talk('carol')", {"GotyeAPI startTalk carol, 0, 0, 20000"}},
        {"libgotyeapi.gotye_stop_talk(true) libgotyeapi.gotye_stop_talk()",
         {"GotyeAPI stopTalk 1", "GotyeAPI stopTalk 0"}},
        {"libgotyeapi.gotye_send_text('dave', 'see you at 8')",
         {"GotyeAPI sendMessage dave, 0, see you at 8"}},
        {"libgotyeapi.gotye_send_text('dave')", {}},
        {"libgotyeapi.gotye_download_media('https://voice.example/a.amr')",
         {"GotyeAPI downloadMediaInMessage bob, 2, 2, https://voice.example/a.amr"}},
        {"libgotyeapi.gotye_play_message('/tmp/a.amr')", {"GotyeAPI playMessage bob, 2, 2, /tmp/a.amr"}},
        {"libgotyeapi.gotye_stop_play_message() libgotyeapi.gotye_clear_audios() libgotyeapi.gotye_logout()",
         {"GotyeAPI stopPlay", "GotyeAPI clear_audios", "GotyeAPI logout"}},
        {"libgotyeapi.gotye_start_talk()", {"GotyeAPI startTalk , 0, 0, 20000"}},
    };
    for (const Case& c : cases)
    {
        // Clears the recorded calls but not the logged-in user, which later cases rely on.
        GotyeAPI::getInstance()->recorder().clear();
        runLua(L, c.script);
        EXPECT_EQ(GotyeAPI::getInstance()->recorder().getCalls(), c.calls) << c.script;
    }
}

TEST_F(GotyeLuaModuleTest, EventsReachTheNamedFunctionsOnlyInsideTheTimersPumps)
{
    // onLoginA is registered twice on purpose: both entries are kept, so one login is noted twice.
    // No function is registered for onPlaying.
    runLua(L, "libgotyeapi.gotye_init('key', 'pkg') "
              "libgotyeapi.gotye_register_delegate('onLogin', 'onLoginA') "
              "libgotyeapi.gotye_register_delegate('onLogin', 'onLoginA') "
              "libgotyeapi.gotye_register_delegate('onLogout', 'noSuchFunction') "
              "libgotyeapi.gotye_register_delegate('onSendMessage', 'sent') "
              "libgotyeapi.gotye_register_delegate('onDownloadMediaInMessage', 'downloaded') "
              "libgotyeapi.gotye_register_delegate('onPlayStart', 'played') "
              "libgotyeapi.gotye_register_delegate('onPlayStop', 'played') "
              // Strict globals: the missing function must not raise outside a protected call.
              "setmetatable(_G, {__index = function(_, k) error('undefined ' .. k) end})");
    GotyeAPI* kit = GotyeAPI::getInstance();
    raiseLogin(0);
    kit->post([](GotyeDelegate& listener) { listener.onLogout(3); });
    GotyeMessage audio = GotyeMessage::createMessage(GotyeUser{"me"});
    audio.type = GotyeMessageType::Audio;
    audio.media = {GotyeMediaType::Audio, "https://voice.example/a.amr", "/data/a.amr", 1500};
    const GotyeMessage text = GotyeMessage::createTextMessage(GotyeUser{"you"}, "hello");
    // Capturing by reference works here because the queue is run inside this test, while both
    // messages still exist.
    kit->post(
        [&](GotyeDelegate& listener)
        {
            listener.onSendMessage(0, text);
            listener.onSendMessage(0, audio);
            listener.onDownloadMediaInMessage(0, text);
            listener.onDownloadMediaInMessage(0, audio);
            listener.onPlayStart(0, audio);
            listener.onPlaying(10);
            listener.onPlayStop();
        });

    Scheduler scheduler;
    scheduler.update(0.1f);
    EXPECT_EQ(events(), "") << "no timer ran, so the kit was not pumped";

    // The callback is empty: it is the running of a timer that pumps the kit, not anything the
    // timer does.
    scheduler.schedule([](float) {}, this, 0.0f, false, "pump");
    scheduler.update(0.1f);
    // The text message arrives with an empty url and duration 0, the audio one with its url, an
    // empty text and 1500. Of the two downloads only the audio is passed on, the play functions
    // get no arguments, and the logout with its missing function leaves no trace.
    EXPECT_EQ(events(), "A,0; A,0; sent,,hello,0; sent,https://voice.example/a.amr,,1500; "
                        "downloaded,https://voice.example/a.amr,/data/a.amr; played,0; played,0");
    scheduler.unscheduleAll();
}

TEST_F(GotyeLuaModuleTest, RegisteringBeforeInitHasNoEffect)
{
    // Neither call raises an error before init, and the registration isn't kept for later: the
    // login posted after init finds no entry.
    runLua(L, "libgotyeapi.gotye_register_delegate('onLogin', 'onLoginA') "
              "libgotyeapi.gotye_remove_delegate('onLogin') "
              "libgotyeapi.gotye_init('key', 'pkg')");
    raiseLogin(0);
    pump();
    EXPECT_EQ(events(), "");

    runLua(L, "libgotyeapi.gotye_register_delegate('onLogin', 'onLoginA')");
    raiseLogin(7);
    pump();
    EXPECT_EQ(events(), "A,7");
}

// Three functions listen for the login, and the first removes the event while it is being
// delivered. Login 1 still reaches all three, and the error in the second doesn't keep the third
// from noting "B,1". Login 2 finds no entries, while the logout entry is untouched.
TEST_F(GotyeLuaModuleTest, RemovalIsByEventNameAndTakesEffectFromTheNextNotification)
{
    runLua(L, "libgotyeapi.gotye_init('key', 'pkg') "
              "function onLoginA(code) note('A', code) libgotyeapi.gotye_remove_delegate('onLogin') end "
              "function onLogout(code) note('logout', code) end "
              "function failing() error('broken') end "
              "libgotyeapi.gotye_register_delegate('onLogin', 'onLoginA') "
              "libgotyeapi.gotye_register_delegate('onLogin', 'failing') "
              "libgotyeapi.gotye_register_delegate('onLogin', 'onLoginB') "
              "libgotyeapi.gotye_register_delegate('onLogout', 'onLogout')");
    raiseLogin(1);
    raiseLogin(2);
    GotyeAPI::getInstance()->post([](GotyeDelegate& listener) { listener.onLogout(0); });
    pump();
    EXPECT_EQ(events(), "A,1; B,1; logout,0");
    // Neither the calls nor the failed one's error message may stay on the stack.
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(GotyeLuaModuleTest, AClosedStatesEntriesGo)
{
    runLua(L,
           "libgotyeapi.gotye_init('key', 'pkg') libgotyeapi.gotye_register_delegate('onLogin', 'onLoginA')");
    lua_State* other = luaL_newstate();
    luaL_openlibs(other);
    ::testing::internal::CaptureStdout();
    luaopen_libgotyeapi(other);
    ::testing::internal::GetCapturedStdout();
    // Registering inside a coroutine passes the coroutine's own lua_State, yet the entry must work
    // after it has finished and go when the main state closes. Summing the codes would expose a
    // double call as 10 instead of 5.
    runLua(other, "seen = 0 function f(code) seen = seen + code end "
                  "coroutine.wrap(function() libgotyeapi.gotye_register_delegate('onLogin', 'f') end)()");
    // One notification serves both states: each looks up its own function, and the init done
    // through the first state is enough for the second.
    raiseLogin(5);
    pump();
    EXPECT_EQ(evalString(other, "return seen"), "5");
    EXPECT_EQ(GotyeLuaDelegate::getInstance()->getCallbacks().size(), 2u);

    // Closing the state must take its entry along, or the next login would call into freed memory.
    lua_close(other);
    EXPECT_EQ(GotyeLuaDelegate::getInstance()->getCallbacks().size(), 1u);
    raiseLogin(6);
    pump();
    // The list wasn't read in between, so it holds both logins: the first state's entry outlived
    // the other state.
    EXPECT_EQ(events(), "A,5; A,6");
}

} // namespace
} // namespace tesmo::test
