#include "proj.ios_mac/sharefiles/MyPlatform.h"

#include "runtime-src/ShellTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

using platform::ChannelStoreSdk;

// The scripts' three functions record what reaches them in the global "events".
constexpr const char* kInitSdk =
    "events = {} "
    "call('MyPlatform', 'PlatformInitSDK', { "
    "  login = function(t) events[#events + 1] = 'login ' .. t.sessionId .. '|' .. t.userId .. '|' .. t.code "
    "end, "
    "  logout = function(...) events[#events + 1] = 'logout ' .. select('#', ...) end, "
    "  payend = function(t) events[#events + 1] = 'payend ' .. t.result end})";

class MyPlatformTest : public ShellBridgeTest
{
protected:
    // Falls back to an empty table, so it also works before a script has set the global.
    std::string events() { return evalString(L, "return table.concat(events or {}, '; ')"); }

    std::vector<std::string> storeCalls() { return ChannelStoreSdk::sharedInstance().recorder().getCalls(); }

    void setStoreSettings()
    {
        _settings.set("TESMO_STORE_GAME_ID", "4321").set("TESMO_STORE_PAY_SIGN_KEY", _signingKey);
    }

    // GoogleTest builds a new fixture object for each test, so each test gets its own key.
    const std::string _signingKey = madeUpKey();
};

TEST_F(MyPlatformTest, InitPlatformMakesTheAdapterTheStoresDelegateOnce)
{
    _settings.set("TESMO_PUSH_SERVER_URL", "http://push.invalid/phpService/s_pushServer.php");
    std::vector<MyPlatform::PushPollingSettings> pushSetUps;
    // Records the polling settings handed over, so that the test can count the set-ups and inspect
    // their values.
    MyPlatform::setPushPollingInitializer([&](const MyPlatform::PushPollingSettings& settings)
                                          { pushSetUps.push_back(settings); });

    // Before initPlatform there is no adapter to ask, so the name is nil.
    EXPECT_EQ(evalString(L, "return tostring(call('MyPlatform', 'PlatformGetName', nil))"), "nil");
    MyPlatform::initPlatform();
    ChannelStoreSdk& sdk = ChannelStoreSdk::sharedInstance();
    EXPECT_NE(sdk.getDelegate(), nullptr);
    EXPECT_EQ(sdk.getLoginOption(), 1);
    ASSERT_EQ(pushSetUps.size(), 1u);
    EXPECT_EQ(pushSetUps[0].applicationId, 1003);
    EXPECT_EQ(pushSetUps[0].intervalSeconds, 600);
    EXPECT_EQ(pushSetUps[0].serverUrl, "http://push.invalid/phpService/s_pushServer.php");

    ::testing::internal::CaptureStdout();
    MyPlatform::initPlatform();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "tesmo: MyPlatform initPlatform runs once; ignored\n");
    // The ignored second start must not set up polling again.
    EXPECT_EQ(pushSetUps.size(), 1u);

    MyPlatform::resetForTesting();
    EXPECT_EQ(sdk.getDelegate(), nullptr);
}

TEST_F(MyPlatformTest, TheAdaptersAnswersReachTheScripts)
{
    // The same script runs before and after the start. Name and channel go through tostring
    // because table.concat raises an error on nil; the flags are numbers even without an adapter.
    const char* answers = "return table.concat({"
                          "tostring(call('MyPlatform', 'PlatformGetName', nil)), "
                          "tostring(call('MyPlatform', 'PlatformGetChannel', nil)), "
                          "call('MyPlatform', 'PlatformIsNeedShowLargePay', nil), "
                          "call('MyPlatform', 'PlatformIsNeedShowUserCenter', nil), "
                          "call('MyPlatform', 'PlatformIsNeedExitReLogin', nil), "
                          "call('MyPlatform', 'PlatformIsNeedSubmitUinfo', nil), "
                          "call('MyPlatform', 'PlatformIsNeedPlatformExit', nil)}, ' ')";
    EXPECT_EQ(evalString(L, answers), "nil nil 0 0 0 0 0");
    MyPlatform::initPlatform();
    EXPECT_EQ(evalString(L, answers), "tremlind 0 1 1 0 0 0");
}

TEST_F(MyPlatformTest, StoreCallsGoToTheSdk)
{
    MyPlatform::initPlatform();
    // Drops anything recorded during the start, so the list below holds only what the scripts
    // caused.
    ChannelStoreSdk::sharedInstance().recorder().clear();
    runLua(L, "call('MyPlatform', 'PlatformLogin', nil) call('MyPlatform', 'PlatformShowUserCenter', nil) "
              "call('MyPlatform', 'PlatformLogout', nil) call('MyPlatform', 'PlatformExitGame', nil) "
              "call('MyPlatform', 'PlatformSubmitUinfo', {level = 3})");
    EXPECT_EQ(storeCalls(),
              (std::vector<std::string>{"ChannelStoreSdk loginWithLastUser", "ChannelStoreSdk showUserCenter",
                                        "ChannelStoreSdk logOutUser", "ChannelStoreSdk setLoginOption: 1",
                                        "ChannelStoreSdk showUserView"}));
}

TEST_F(MyPlatformTest, SdkResultsReachTheScriptsFunctions)
{
    setStoreSettings();
    MyPlatform::initPlatform();
    ChannelStoreSdk& sdk = ChannelStoreSdk::sharedInstance();

    // Before PlatformInitSDK nothing is called.
    runLua(L, "events = {}");
    sdk.finishLogin("early");
    EXPECT_EQ(events(), "");

    runLua(L, kInitSdk);
    // A marker on the Lua stack: a callback that leaves a value behind or pops too many changes
    // the stack's height or this string.
    lua_pushstring(L, "below");
    // Tokens and user ids are UTF-8 and pass unchanged.
    sdk.finishLogin("t\xC3\xB6k\xE2\x82\xACn");
    sdk.finishQuickLogin("quick");
    sdk.finishLogout();
    // The arguments are code, user id and session, while the script writes the session first,
    // giving "login s|...|3". Logins finished by the SDK carry an empty user id and code 0, as in
    // "login quick||0".
    MyPlatform::onPlatformLogin(3, "\xE7\x8E\xA9\xE5\xAE\xB6", "s");
    runLua(L, "call('MyPlatform', 'PlatformPay', {order_id = 'o-1', product_name = 'gems', amount = 6})");
    ASSERT_TRUE(sdk.closePaymentScreen());
    // The screen is already closed, so the second call returns false and adds no second "payend
    // close" to the events.
    EXPECT_FALSE(sdk.closePaymentScreen());
    MyPlatform::onPlatformPayEnd("\xE5\xB7\xB2\xE5\x85\xB3");

    // Each callback left the Lua stack as it found it.
    ASSERT_EQ(lua_gettop(L), 1);
    EXPECT_STREQ(lua_tostring(L, 1), "below");
    lua_settop(L, 0);
    // "logout 0" is the argument count, so the logout function is called with no arguments.
    EXPECT_EQ(events(), "login t\xC3\xB6k\xE2\x82\xACn||0; login quick||0; logout 0; "
                        "login s|\xE7\x8E\xA9\xE5\xAE\xB6|3; payend close; payend \xE5\xB7\xB2\xE5\x85\xB3");
    EXPECT_EQ(sdk.getLoginOption(), 1);
}

TEST_F(MyPlatformTest, PayHandsTheSdkTheOrderWithTheSigningKey)
{
    setStoreSettings();
    MyPlatform::initPlatform();
    ChannelStoreSdk::sharedInstance().recorder().clear();
    ::testing::internal::CaptureStdout();
    // A numeric order id above 2^24 arrives whole.
    runLua(L, "call('MyPlatform', 'PlatformPay', {order_id = 2^24 + 1, product_name = '\\230\\156\\136', "
              "amount = 6.9})");
    const std::string output = ::testing::internal::GetCapturedStdout();
    // 2^24 + 1 is 16777217, the first whole number a 32-bit float cannot hold; passing through one
    // would give 16777216. The amount 6.9 arrives as 6, and the recorder writes a placeholder
    // where the key was passed.
    EXPECT_EQ(storeCalls(), (std::vector<std::string>{"ChannelStoreSdk showPayment 16777217, 6, 4321, , "
                                                      "\xE6\x9C\x88, <signing key>, , com.karvoth.pvnr.tm"}));
    EXPECT_TRUE(ChannelStoreSdk::sharedInstance().isPaymentScreenShown());
    EXPECT_EQ(output.find(_signingKey), std::string::npos);
}

TEST_F(MyPlatformTest, PayWithoutASigningKeyShowsNoPaymentScreen)
{
    // Only the game id is set; the base fixture has unset the signing key.
    _settings.set("TESMO_STORE_GAME_ID", "4321");
    MyPlatform::initPlatform();
    ChannelStoreSdk::sharedInstance().recorder().clear();
    ::testing::internal::CaptureStdout();
    runLua(L, "call('MyPlatform', 'PlatformPay', {order_id = 'o-1', product_name = 'gems', amount = 6})");
    EXPECT_EQ(
        ::testing::internal::GetCapturedStdout(),
        "tesmo: No payment screen: the store's TESMO_STORE_PAY_SIGN_KEY is not set for this deployment\n");
    EXPECT_TRUE(storeCalls().empty());
    EXPECT_FALSE(ChannelStoreSdk::sharedInstance().isPaymentScreenShown());
}

TEST_F(MyPlatformTest, KeysComeFromTheDeploymentSettingsFile)
{
    testing::TempFolder folder;
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is read. The lines cover a comment and an equals sign with and without spaces around it.
    std::ofstream(folder / "deployment.conf")
        << "# store\nTESMO_STORE_GAME_ID = 4321\nTESMO_STORE_PAY_SIGN_KEY=" << _signingKey << "\n";
    // The store's own variables stay unset, so the payment screen below can only appear if the key
    // was read from the file.
    _settings.set(platform::kDeploymentSettingsFileVariable, folder / "deployment.conf");
    ::testing::internal::CaptureStdout();
    MyPlatform::initPlatform();
    runLua(L, "call('MyPlatform', 'PlatformPay', {order_id = 'o-2', product_name = 'gems', amount = 30})");
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(ChannelStoreSdk::sharedInstance().isPaymentScreenShown());
    EXPECT_EQ(output.find(_signingKey), std::string::npos);
    for (const std::string& call : storeCalls())
        EXPECT_EQ(call.find(_signingKey), std::string::npos) << call;
}

// Keys are settings of the deployment: no source of the shell or of the stand-ins holds text
// shaped like one (32 letters and digits in quotes).
TEST_F(MyPlatformTest, NoSourceHoldsAKey)
{
    namespace fs = std::filesystem;
    // The sample resources' folder is named by absolute path; __FILE__ may be relative to the build.
    const fs::path sources = fs::path(TESMO_SAMPLE_RESOURCES).parent_path().parent_path();
    // Stops here if the derived folder is not the source tree, before the scan starts.
    ASSERT_TRUE(fs::exists(sources / "runtime-src")) << sources;
    // The quotes make the length exact: 31 or 33 characters do not match, and neither does the
    // 62-character alphabet that madeUpKey draws from.
    const std::regex keyShaped("\"[A-Za-z0-9]{32}\"");
    int scanned = 0;
    for (const fs::path& folder : {sources / "runtime-src", sources / "engine/platform/linux"})
    {
        for (const auto& entry : fs::recursive_directory_iterator(folder))
        {
            if (!entry.is_regular_file())
                continue;
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            // The whole text of a file is searched at once, and a match names the file without
            // printing the text found.
            EXPECT_FALSE(std::regex_search(text.str(), keyShaped)) << entry.path();
            ++scanned;
        }
    }
    // Keeps the test from passing because it found next to nothing to read: at least 11 files must
    // have been scanned.
    EXPECT_GT(scanned, 10);
}

} // namespace
} // namespace tesmo::test
