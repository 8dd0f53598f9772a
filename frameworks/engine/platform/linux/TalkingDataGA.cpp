/*
 * Holds the started flag and the one call record that the TDGA classes write to.
 */
#include "platform/linux/TalkingDataGA.h"

#include <atomic>

namespace tesmo::platform
{

namespace
{

std::atomic<bool> gStarted{false};

} // namespace

void TalkingDataGA::onStart(const std::string& appKey, const std::string& channelId)
{
    recorder().record("TalkingDataGA",
                      "onStart:withChannelId:", {appKey.empty() ? "<no app key>" : "<app key>", channelId});
    // An empty key is still recorded, but it leaves the service not started and turns a started
    // one off.
    gStarted = !appKey.empty();
}

bool TalkingDataGA::isStarted()
{
    return gStarted;
}

SdkCallRecorder& TalkingDataGA::recorder()
{
    static SdkCallRecorder calls;
    return calls;
}

void TalkingDataGA::resetForTesting()
{
    gStarted = false;
    recorder().clear();
}

} // namespace tesmo::platform
