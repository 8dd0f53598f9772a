#pragma once

// Shared by the shell's tests: a fresh Lua engine per test with the shell's native classes
// registered, every stand-in SDK and shell state forgotten, and no deployment settings from the
// environment the tests run in.

#include "platform/linux/ChannelStoreSdk.h"
#include "platform/linux/DCAgent.h"
#include "platform/linux/DeploymentSettings.h"
#include "platform/linux/TalkingDataGA.h"
#include "proj.ios_mac/sharefiles/DataEyeLog.h"
#include "proj.ios_mac/sharefiles/MyPlatform.h"
#include "proj.ios_mac/sharefiles/ShellNativeClasses.h"
#include "proj.ios_mac/sharefiles/TalkingDataLog.h"
#include "scripting/LuaTestSupport.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace tesmo::test
{

class ShellBridgeTest : public LuaEngineTest
{
protected:
    void SetUp() override
    {
        for (const char* name :
             {"TESMO_STORE_GAME_ID", "TESMO_STORE_PAY_SIGN_KEY", "TESMO_TALKINGDATA_APP_KEY",
              "TESMO_DATAEYE_APP_KEY", "TESMO_PUSH_SERVER_URL", platform::kDeploymentSettingsFileVariable})
            _settings.unset(name);
        LuaEngineTest::SetUp();
        registerShellNativeClasses();
        forgetShellState();
        runLua(L, "function call(class, method, arguments) "
                  "  local ok, result = LuaObjcBridge.callStaticMethod(class, method, arguments) "
                  "  assert(ok, 'call failed: ' .. tostring(result)) "
                  "  return result "
                  "end");
    }

    void TearDown() override
    {
        forgetShellState();
        LuaEngineTest::TearDown();
    }

    static void forgetShellState()
    {
        MyPlatform::resetForTesting();
        TalkingDataLog::resetForTesting();
        DataEyeLog::resetForTesting();
        platform::ChannelStoreSdk::sharedInstance().resetForTesting();
        platform::TalkingDataGA::resetForTesting();
        platform::DCAgent::resetForTesting();
    }

    // A key made up for this run, so that it can be in no file and no binary: 32 letters and
    // digits, as the services' keys are.
    static std::string madeUpKey()
    {
        static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        std::random_device source;
        std::uniform_int_distribution<size_t> pick(0, sizeof kAlphabet - 2);
        std::string key;
        for (int i = 0; i < 32; ++i)
            key += kAlphabet[pick(source)];
        return key;
    }

    ScopedEnvironment _settings;
};

} // namespace tesmo::test
