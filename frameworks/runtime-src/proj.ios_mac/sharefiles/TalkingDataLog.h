#pragma once

#include "platform/linux/NativeValue.h"

#include <string>

// The scripts' reports to the TalkingData game-analytics service: class methods called through
// LuaObjcBridge with arguments keyed "1", "2", …, each forwarded to one SDK call. The
// application key is the deployment setting TESMO_TALKINGDATA_APP_KEY. Main thread only.
class TalkingDataLog
{
public:
    using Arguments = tesmo::platform::NativeDictionary;

    // Registers the script-facing class methods under "TalkingDataLog".
    static void registerNativeClass();

    // Starts the service with the channel's name as channel id, which the platform hands over
    // as it starts (the log never asks the platform); a script's own "doInit" starts it with the
    // name last handed over. Without an application key it logs one line and the service stays off.
    static void doInit(const std::string& channelId);
    // The account calls do nothing until setAccount: has made an account current.
    static void setAccount(const Arguments& arguments);
    static void setGameServer(const Arguments& arguments);
    static void setLevel(const Arguments& arguments);
    static void doChargeRequest(const Arguments& arguments);
    static void onChargeSuccess(const Arguments& arguments);
    static void onReward(const Arguments& arguments);
    static void onPurchase(const Arguments& arguments);
    static void onUse(const Arguments& arguments);
    static void onMissionBegin(const Arguments& arguments);
    static void onMissionComplete(const Arguments& arguments);
    static void onMissionFailed(const Arguments& arguments);

    // Forgets the current account and the channel name.
    static void resetForTesting();
};
