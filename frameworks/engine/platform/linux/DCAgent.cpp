/*
 * Writes the SDK's calls to one shared record, reached through recorder(), and keeps a single flag
 * that says whether the latest onStart had an application key.
 */
#include "platform/linux/DCAgent.h"

#include <atomic>

namespace tesmo::platform
{

namespace
{

std::atomic<bool> gStarted{false};

} // namespace

void DCAgent::setDebugMode(bool debugMode)
{
    recorder().record("DCAgent", "setDebugMode:", {debugMode ? "YES" : "NO"});
}

void DCAgent::setReportMode(int reportMode)
{
    recorder().record("DCAgent", "setReportMode:", {std::to_string(reportMode)});
}

void DCAgent::onStart(const std::string& appKey, const std::string& channelId)
{
    recorder().record("DCAgent",
                      "onStart:withChannelId:", {appKey.empty() ? "<no app key>" : "<app key>", channelId});
    // Each start overwrites the flag, so a later one with an empty key turns it off again.
    gStarted = !appKey.empty();
}

void DCAgent::reportError(const std::string& title, const std::string& content)
{
    recorder().record("DCAgent", "reportError:content:", {title, content});
}

void DCAgent::setVersion(const std::string& version)
{
    recorder().record("DCAgent", "setVersion:", {version});
}

bool DCAgent::isStarted()
{
    return gStarted;
}

SdkCallRecorder& DCAgent::recorder()
{
    // Built on first use, so a call made during another file's static initialisation finds it
    // ready.
    static SdkCallRecorder calls;
    return calls;
}

void DCAgent::resetForTesting()
{
    gStarted = false;
    recorder().clear();
}

} // namespace tesmo::platform
