#pragma once

#include "platform/linux/SdkCallRecorder.h"

#include <string>

namespace tesmo::platform
{

// Stand-in for the TalkingData game-analytics SDK's entry class. It keeps the SDK's calls and
// sends no reports: every call of the SDK's classes (this one, TDGAAccount,
// TDGAVirtualCurrency, TDGAItem and TDGAMission) is recorded, in order, in one record.
class TalkingDataGA
{
public:
    // Starts the service. The application key is recorded as "<app key>", never as itself.
    static void onStart(const std::string& appKey, const std::string& channelId);
    static bool isStarted();

    static SdkCallRecorder& recorder();
    // Forgets the start and the record (accounts made stay valid).
    static void resetForTesting();
};

} // namespace tesmo::platform
