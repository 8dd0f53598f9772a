/*
 * Checks which TalkingData SDK calls come out of the TalkingDataLog bridge, called from C++, from
 * Lua or by the platform's launch. The recorded calls are compared as a whole list in order, so an
 * extra call fails a test just as a missing one does. Starting the service needs an app key from
 * the environment settings and a channel name; without the key it stays off and says so.
 */
#include "proj.ios_mac/sharefiles/TalkingDataLog.h"

#include "runtime-src/ShellTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

using platform::TalkingDataGA;

class TalkingDataLogTest : public ShellBridgeTest
{
protected:
    std::vector<std::string> sdkCalls() { return TalkingDataGA::recorder().getCalls(); }
};

TEST_F(TalkingDataLogTest, LaunchStartsTheServiceWithTheChannelName)
{
    const std::string appKey = madeUpKey();
    // Has to be set before initPlatform(), which starts the service during the launch if it finds
    // a key.
    _settings.set("TESMO_TALKINGDATA_APP_KEY", appKey);
    ::testing::internal::CaptureStdout();
    MyPlatform::initPlatform();
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(sdkCalls(),
              (std::vector<std::string>{"TalkingDataGA onStart:withChannelId: <app key>, tremlind"}));
    EXPECT_TRUE(TalkingDataGA::isStarted());
    // The key itself must not reach the log; the recorded call shows "<app key>" in its place.
    EXPECT_EQ(output.find(appKey), std::string::npos);
}

TEST_F(TalkingDataLogTest, AScriptsOwnStartTakesTheChannelNameThePlatformHandedOver)
{
    ::testing::internal::CaptureStdout();
    MyPlatform::initPlatform(); // no key yet: the service stays off
    _settings.set("TESMO_TALKINGDATA_APP_KEY", madeUpKey());
    // Passes no arguments, so the channel name in the expected call can come only from what
    // initPlatform() handed over earlier, while the key was still missing.
    runLua(L, "call('TalkingDataLog', 'doInit', nil)");
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(sdkCalls(),
              (std::vector<std::string>{"TalkingDataGA onStart:withChannelId: <app key>, tremlind"}));
}

TEST_F(TalkingDataLogTest, WithoutAnAppKeyTheServiceStaysOff)
{
    ::testing::internal::CaptureStdout();
    TalkingDataLog::doInit("tremlind");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "tesmo: TalkingData stays off: TESMO_TALKINGDATA_APP_KEY is not set for this deployment\n");
    EXPECT_TRUE(sdkCalls().empty());
    EXPECT_FALSE(TalkingDataGA::isStarted());
}

TEST_F(TalkingDataLogTest, EachMethodMakesItsSdkCallInOrder)
{
    // The first two calls come before any account is set and must leave no trace: the expected
    // list opens with setAccount, and neither level 3 nor server s0 appears in it.
    runLua(L, "local function td(method, arguments) call('TalkingDataLog', method, arguments) end "
              "td('setLevel', {3}) "         // no account yet: nothing
              "td('setGameServer', {'s0'}) " // nor this
              "td('setAccount', {'player-1'}) "
              "td('setGameServer', {'s1'}) "
              "td('setLevel', {12}) "
              "td('doChargeRequest', {'order-7', 'gems_60', 6, 60, 'alipay'}) "
              "td('onChargeSuccess', {'order-7'}) "
              "td('onReward', {100.5, 'daily'}) "
              "td('onPurchase', {'sword', 2, 15.5}) "
              "td('onUse', {'potion', 1}) "
              "td('onMissionBegin', {'m1'}) "
              "td('onMissionComplete', {'m1'}) "
              "td('onMissionFailed', {'m2', 'timeout'}) "
              "td('setAccount', {'player-2'}) "
              "td('setLevel', {1})");
    // CNY is not among the script's arguments; the bridge puts it between the amount 6 and the
    // virtual amount 60. After the second setAccount the level goes to player-2, so account calls
    // follow the account set last.
    EXPECT_EQ(
        sdkCalls(),
        (std::vector<std::string>{
            "TDGAAccount setAccount: player-1",
            "TDGAAccount[player-1] setGameServer: s1",
            "TDGAAccount[player-1] setLevel: 12",
            "TDGAVirtualCurrency onChargeRequst:iapId:currencyAmount:currencyType:virtualCurrencyAmount:"
            "paymentType: order-7, gems_60, 6, CNY, 60, alipay",
            "TDGAVirtualCurrency onChargeSuccess: order-7",
            "TDGAVirtualCurrency onReward:reason: 100.5, daily",
            "TDGAItem onPurchase:itemNumber:priceInVirtualCurrency: sword, 2, 15.5",
            "TDGAItem onUse:itemNumber: potion, 1",
            "TDGAMission onBegin: m1",
            "TDGAMission onCompleted: m1",
            "TDGAMission onFailed:failedCause: m2, timeout",
            "TDGAAccount setAccount: player-2",
            "TDGAAccount[player-2] setLevel: 1",
        }));
}

} // namespace
} // namespace tesmo::test
