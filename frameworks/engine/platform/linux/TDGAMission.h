#pragma once

#include <string>

namespace tesmo::platform
{

// Stand-in for the TalkingData SDK's mission reports (see TalkingDataGA).
class TDGAMission
{
public:
    static void onBegin(const std::string& missionId);
    static void onCompleted(const std::string& missionId);
    static void onFailed(const std::string& missionId, const std::string& failedCause);
};

} // namespace tesmo::platform
