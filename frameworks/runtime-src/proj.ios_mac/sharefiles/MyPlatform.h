#pragma once

#include "platform/linux/NativeValue.h"

#include <functional>
#include <memory>
#include <string>

class PlatformBase;

// The scripts' way to the channel store: class methods called through LuaObjcBridge, forwarded
// to the channel adapter (Platform), whose SDK callbacks come back here and reach the Lua
// functions the scripts gave to PlatformInitSDK. Also starts the analytics services and push
// polling at launch. Main thread only.
class MyPlatform
{
public:
    // What push polling is set up with at launch.
    struct PushPollingSettings
    {
        int applicationId = 1003;
        int intervalSeconds = 600;
        // The deployment setting TESMO_PUSH_SERVER_URL; empty when it is not set.
        std::string serverUrl;
    };
    using PushPollingInitializer = std::function<void(const PushPollingSettings&)>;

    // Registers the script-facing class methods under "MyPlatform".
    static void registerNativeClass();

    // Once, at launch: creates the channel adapter, starts both analytics services and sets up
    // push polling. A second call does nothing.
    static void initPlatform();
    // Push polling's set-up step of initPlatform; until one is given, that step does nothing.
    static void setPushPollingInitializer(PushPollingInitializer initializer);
    // Sets PollingUtils up with the settings: what the application installs at launch.
    static void initPushPolling(const PushPollingSettings& settings);

    // The application entered the background: begins a background task (at most one is held)
    // and starts push polling.
    static void appOnPause();
    // The application became active: stops push polling and ends the background task.
    static void appOnResume();

    // Script-facing class methods; without an adapter they do nothing and answer nil or 0.
    static void PlatformInitSDK(const tesmo::platform::NativeDictionary& functions);
    static tesmo::platform::NativeValue PlatformGetName();
    static tesmo::platform::NativeValue PlatformGetChannel();
    static void PlatformLogin();
    static void PlatformPay(const tesmo::platform::NativeDictionary& order);
    static void PlatformLogout();
    static void PlatformExitGame();
    static void PlatformSubmitUinfo(const tesmo::platform::NativeDictionary& userInfo);
    static void PlatformShowUserCenter();
    static int PlatformIsNeedExitReLogin();
    static int PlatformIsNeedShowUserCenter();
    static int PlatformIsNeedSubmitUinfo();
    static int PlatformIsNeedPlatformExit();
    static int PlatformIsNeedShowLargePay();

    // Called by the adapter when the SDK reports. Each calls the scripts' function with a table
    // ("sessionId", "userId", "code"; nothing; "result"), texts as UTF-8, and calls nothing
    // before PlatformInitSDK.
    static void onPlatformLogin(int code, const std::string& platformUserId, const std::string& token);
    static void onPlatformLogout();
    static void onPlatformPayEnd(const std::string& result);

    // The adapter, null before initPlatform.
    static PlatformBase* getAdapter();

    // Drops the adapter, the function ids, the push initializer and the background task, so
    // initPlatform runs again.
    static void resetForTesting();
};
