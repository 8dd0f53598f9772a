/*
 * Writes mission begins, completions and failures into TalkingDataGA's shared record in call
 * order, without checking that a mission was begun before it is reported completed or failed.
 */
#include "platform/linux/TDGAMission.h"

#include "platform/linux/TalkingDataGA.h"

namespace tesmo::platform
{

void TDGAMission::onBegin(const std::string& missionId)
{
    TalkingDataGA::recorder().record("TDGAMission", "onBegin:", {missionId});
}

void TDGAMission::onCompleted(const std::string& missionId)
{
    TalkingDataGA::recorder().record("TDGAMission", "onCompleted:", {missionId});
}

void TDGAMission::onFailed(const std::string& missionId, const std::string& failedCause)
{
    TalkingDataGA::recorder().record("TDGAMission", "onFailed:failedCause:", {missionId, failedCause});
}

} // namespace tesmo::platform
