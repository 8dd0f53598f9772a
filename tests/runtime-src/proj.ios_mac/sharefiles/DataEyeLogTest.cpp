#include "proj.ios_mac/sharefiles/DataEyeLog.h"

#include "runtime-src/ShellTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tesmo::test
{
namespace
{

using platform::DCAgent;

class DataEyeLogTest : public ShellBridgeTest
{
protected:
    std::vector<std::string> sdkCalls() { return DCAgent::recorder().getCalls(); }
};

TEST_F(DataEyeLogTest, LaunchSetsTheModesThenStarts)
{
    const std::string appKey = madeUpKey();
    // Must come before initPlatform, which starts the service with this key.
    _settings.set("TESMO_DATAEYE_APP_KEY", appKey);
    ::testing::internal::CaptureStdout();
    MyPlatform::initPlatform();
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(sdkCalls(), (std::vector<std::string>{"DCAgent setDebugMode: YES", "DCAgent setReportMode: 2",
                                                    "DCAgent onStart:withChannelId: <app key>, tremlind"}));
    EXPECT_TRUE(DCAgent::isStarted());
    // The recorder shows a placeholder for the key, and the printed output must not hold it
    // either.
    EXPECT_EQ(output.find(appKey), std::string::npos);
}

TEST_F(DataEyeLogTest, WithoutAnAppKeyTheServiceStaysOff)
{
    ::testing::internal::CaptureStdout();
    runLua(L, "call('DataEyeLog', 'init', nil)");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "tesmo: DataEye stays off: TESMO_DATAEYE_APP_KEY is not set for this deployment\n");
    EXPECT_TRUE(sdkCalls().empty());
}

TEST_F(DataEyeLogTest, EachMethodMakesItsSdkCallInOrder)
{
    // None of these calls needs init first. The level 12.7 is cut to 12, not rounded to 13, and
    // onEvent picks the SDK call with a label only when a second argument is given.
    runLua(L, "local function de(method, arguments) call('DataEyeLog', method, arguments) end "
              "de('login', {'player-1', 's1'}) "
              "de('setGender', {1}) "
              "de('setLevel', {12.7}) "
              "de('reportError', {'lua', 'stack'}) "
              "de('setVersion', {'1.2.3'}) "
              "de('onEvent', {'open'}) "
              "de('onEvent', {'buy', 'gems'}) "
              "de('logout', nil)");
    EXPECT_EQ(sdkCalls(), (std::vector<std::string>{
                              "DCAccount login:gameServer: player-1, s1",
                              "DCAccount setGender: 1",
                              "DCAccount setLevel: 12",
                              "DCAgent reportError:content: lua, stack",
                              "DCAgent setVersion: 1.2.3",
                              "DCEvent onEvent: open",
                              "DCEvent onEvent:label: buy, gems",
                              "DCAccount logout",
                          }));
}

} // namespace
} // namespace tesmo::test
