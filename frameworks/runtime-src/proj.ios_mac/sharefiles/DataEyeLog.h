#pragma once

#include "platform/linux/NativeValue.h"

#include <string>

// The scripts' reports to the DataEye analytics service: class methods called through
// LuaObjcBridge with arguments keyed "1", "2", …, each forwarded to the SDK. The application
// key is the deployment setting TESMO_DATAEYE_APP_KEY. Main thread only.
class DataEyeLog
{
public:
    using Arguments = tesmo::platform::NativeDictionary;

    // Registers the script-facing class methods under "DataEyeLog".
    static void registerNativeClass();

    // Debug mode on, report mode 2, then starts the service with the channel's name as channel
    // id, which the platform hands over as it starts (the log never asks the platform); a
    // script's own "init" starts it with the name last handed over. Without an application key
    // it logs one line and the service is not started.
    static void init(const std::string& channelId);
    static void login(const Arguments& arguments);
    static void logout();
    static void setGender(const Arguments& arguments);
    static void setLevel(const Arguments& arguments);
    static void reportError(const Arguments& arguments);
    static void setVersion(const Arguments& arguments);
    // With a label when "2" is given.
    static void onEvent(const Arguments& arguments);

    // Forgets the channel name.
    static void resetForTesting();
};
