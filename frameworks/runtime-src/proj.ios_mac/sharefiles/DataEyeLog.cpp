/*
 * Forwards script calls to the analytics SDK, reading positional arguments from the keys "1" and
 * "2". The channel id last given to init is remembered, so that the scripts' "init", which takes
 * no argument, can use it again. Only init looks at the application key; the other methods call
 * the SDK whether or not the service was started.
 */
#include "proj.ios_mac/sharefiles/DataEyeLog.h"

#include "core/Log.h"
#include "platform/linux/DCAccount.h"
#include "platform/linux/DCAgent.h"
#include "platform/linux/DCEvent.h"
#include "platform/linux/DeploymentSettings.h"
#include "platform/linux/NativeClassRegistry.h"
#include "proj.ios_mac/sharefiles/BridgeArguments.h"

using namespace tesmo::platform;
using BridgeArguments::integer;
using BridgeArguments::text;

namespace
{

constexpr const char* kClassName = "DataEyeLog";
constexpr const char* kAppKeySetting = "TESMO_DATAEYE_APP_KEY";
constexpr int kReportMode = 2;

// Empty until the platform calls init, so a script's "init" before that would pass an empty
// channel id.
std::string& lastChannelId()
{
    static std::string channelId;
    return channelId;
}

void addWithoutArgument(const char* selector, void (*method)())
{
    NativeClassRegistry::getInstance().addClassMethod(kClassName, selector, NativeType::Void,
                                                      [method](const NativeDictionary*)
                                                      {
                                                          method();
                                                          return NativeValue();
                                                      });
}

// Dereferences the dictionary unchecked, so it suits only selectors with a trailing colon; the
// others go through addWithoutArgument.
void add(const char* selector, void (*method)(const DataEyeLog::Arguments&))
{
    NativeClassRegistry::getInstance().addClassMethod(kClassName, selector, NativeType::Void,
                                                      [method](const NativeDictionary* arguments)
                                                      {
                                                          method(*arguments);
                                                          return NativeValue();
                                                      });
}

} // namespace

void DataEyeLog::registerNativeClass()
{
    // The channel id is read when the script calls, not at registration, when it may still be
    // empty.
    addWithoutArgument("init", [] { init(lastChannelId()); });
    add("login:", login);
    addWithoutArgument("logout", logout);
    add("setGender:", setGender);
    add("setLevel:", setLevel);
    add("reportError:", reportError);
    add("setVersion:", setVersion);
    add("onEvent:", onEvent);
}

void DataEyeLog::init(const std::string& channelId)
{
    // Stored before the key check, so the name is kept even if the service stays off. When a
    // script starts it, channelId refers to this same string and the assignment changes nothing.
    lastChannelId() = channelId;
    const std::optional<std::string> appKey = readDeploymentSetting(kAppKeySetting);
    if (!appKey)
    {
        tesmo::log("DataEye stays off: %s is not set for this deployment", kAppKeySetting);
        return;
    }
    // Both modes are set before onStart starts the service.
    DCAgent::setDebugMode(true);
    DCAgent::setReportMode(kReportMode);
    DCAgent::onStart(*appKey, channelId);
}

void DataEyeLog::login(const Arguments& arguments)
{
    DCAccount::login(text(arguments, "1"), text(arguments, "2"));
}

void DataEyeLog::logout()
{
    DCAccount::logout();
}

void DataEyeLog::setGender(const Arguments& arguments)
{
    // A missing "1" is forwarded as 0, here and in setLevel.
    DCAccount::setGender(integer(arguments, "1"));
}

void DataEyeLog::setLevel(const Arguments& arguments)
{
    DCAccount::setLevel(integer(arguments, "1"));
}

void DataEyeLog::reportError(const Arguments& arguments)
{
    DCAgent::reportError(text(arguments, "1"), text(arguments, "2"));
}

void DataEyeLog::setVersion(const Arguments& arguments)
{
    DCAgent::setVersion(text(arguments, "1"));
}

void DataEyeLog::onEvent(const Arguments& arguments)
{
    // Presence has to be asked for separately, since text() gives "" for a missing label as well.
    // {"1": "shop"} reports the event alone; {"1": "shop", "2": "buy"} adds the label "buy".
    if (BridgeArguments::has(arguments, "2"))
        DCEvent::onEvent(text(arguments, "1"), text(arguments, "2"));
    else
        DCEvent::onEvent(text(arguments, "1"));
}

void DataEyeLog::resetForTesting()
{
    lastChannelId().clear();
}
