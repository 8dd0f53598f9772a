#pragma once

#include "platform/linux/SdkCallRecorder.h"

#include <string>

namespace tesmo::platform
{

// Stand-in for the DataEye SDK's entry class. It keeps the SDK's calls and sends no reports:
// every call of the SDK's classes (this one, DCAccount and DCEvent) is recorded, in order, in
// one record.
class DCAgent
{
public:
    static void setDebugMode(bool debugMode);
    static void setReportMode(int reportMode);
    // Starts the service. The application key is recorded as "<app key>", never as itself.
    static void onStart(const std::string& appKey, const std::string& channelId);
    static void reportError(const std::string& title, const std::string& content);
    static void setVersion(const std::string& version);

    static bool isStarted();

    static SdkCallRecorder& recorder();
    // Forgets the start and the record.
    static void resetForTesting();
};

} // namespace tesmo::platform
