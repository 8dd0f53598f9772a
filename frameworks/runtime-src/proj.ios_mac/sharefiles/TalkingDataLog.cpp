/*
 * Turns script calls into TalkingData SDK calls by unpacking a dictionary with keys "1", "2" and
 * so on into typed arguments. Registration wraps each method in a closure the class registry can
 * call, with a void result. Two pieces of state live between calls: the account that setAccount
 * obtained, which the server and level reports act on, and the channel name last given to doInit,
 * which a script's own start uses again.
 */
#include "proj.ios_mac/sharefiles/TalkingDataLog.h"

#include "core/Log.h"
#include "platform/linux/DeploymentSettings.h"
#include "platform/linux/NativeClassRegistry.h"
#include "platform/linux/TDGAAccount.h"
#include "platform/linux/TDGAItem.h"
#include "platform/linux/TDGAMission.h"
#include "platform/linux/TDGAVirtualCurrency.h"
#include "platform/linux/TalkingDataGA.h"
#include "proj.ios_mac/sharefiles/BridgeArguments.h"

using namespace tesmo::platform;
using BridgeArguments::integer;
using BridgeArguments::real;
using BridgeArguments::text;

namespace
{

constexpr const char* kClassName = "TalkingDataLog";
constexpr const char* kAppKeySetting = "TESMO_TALKINGDATA_APP_KEY";
constexpr const char* kCurrencyType = "CNY";

// Returns a reference to the pointer, so setAccount can replace it and resetForTesting can clear
// it. The account is not deleted here, only pointed to.
TDGAAccount*& currentAccount()
{
    static TDGAAccount* account = nullptr;
    return account;
}

std::string& lastChannelId()
{
    static std::string channelId;
    return channelId;
}

// Registers a method that takes the scripts' dictionary. The closure dereferences it, so a
// dictionary must come with the call; the selectors added this way end in a colon, which marks one
// argument.
void add(const char* selector, void (*method)(const TalkingDataLog::Arguments&))
{
    NativeClassRegistry::getInstance().addClassMethod(kClassName, selector, NativeType::Void,
                                                      [method](const NativeDictionary* arguments)
                                                      {
                                                          method(*arguments);
                                                          return NativeValue();
                                                      });
}

} // namespace

void TalkingDataLog::registerNativeClass()
{
    // Registered apart from the others because it takes no dictionary: the channel name comes from
    // the last start, and is empty if there was none.
    NativeClassRegistry::getInstance().addClassMethod(kClassName, "doInit", NativeType::Void,
                                                      [](const NativeDictionary*)
                                                      {
                                                          doInit(lastChannelId());
                                                          return NativeValue();
                                                      });
    add("setAccount:", setAccount);
    add("setGameServer:", setGameServer);
    add("setLevel:", setLevel);
    add("doChargeRequest:", doChargeRequest);
    add("onChargeSuccess:", onChargeSuccess);
    add("onReward:", onReward);
    add("onPurchase:", onPurchase);
    add("onUse:", onUse);
    add("onMissionBegin:", onMissionBegin);
    add("onMissionComplete:", onMissionComplete);
    add("onMissionFailed:", onMissionFailed);
}

void TalkingDataLog::doInit(const std::string& channelId)
{
    // Kept before the key is checked, so the name is remembered even when the service stays off.
    // On a script's "doInit" the parameter is this same string, and assigning it to itself changes
    // nothing.
    lastChannelId() = channelId;
    const std::optional<std::string> appKey = readDeploymentSetting(kAppKeySetting);
    if (!appKey)
    {
        tesmo::log("TalkingData stays off: %s is not set for this deployment", kAppKeySetting);
        return;
    }
    TalkingDataGA::onStart(*appKey, channelId);
}

void TalkingDataLog::setAccount(const Arguments& arguments)
{
    // A later call replaces the account, so setGameServer and setLevel act on the latest one.
    currentAccount() = TDGAAccount::setAccount(text(arguments, "1"));
}

void TalkingDataLog::setGameServer(const Arguments& arguments)
{
    if (TDGAAccount* account = currentAccount())
        account->setGameServer(text(arguments, "1"));
}

void TalkingDataLog::setLevel(const Arguments& arguments)
{
    if (TDGAAccount* account = currentAccount())
        account->setLevel(integer(arguments, "1"));
}

void TalkingDataLog::doChargeRequest(const Arguments& arguments)
{
    // The currency is not the scripts' to choose: it is put in as the fourth SDK argument, so the
    // scripts' "4" becomes the fifth and "5" the sixth.
    TDGAVirtualCurrency::onChargeRequst(text(arguments, "1"), text(arguments, "2"), real(arguments, "3"),
                                        kCurrencyType, real(arguments, "4"), text(arguments, "5"));
}

void TalkingDataLog::onChargeSuccess(const Arguments& arguments)
{
    TDGAVirtualCurrency::onChargeSuccess(text(arguments, "1"));
}

void TalkingDataLog::onReward(const Arguments& arguments)
{
    // The number comes first here and the text second, so the scripts must number them in that
    // order.
    TDGAVirtualCurrency::onReward(real(arguments, "1"), text(arguments, "2"));
}

void TalkingDataLog::onPurchase(const Arguments& arguments)
{
    // "2" is read as an integer and "3" as a real number, so only the latter can carry a fraction.
    TDGAItem::onPurchase(text(arguments, "1"), integer(arguments, "2"), real(arguments, "3"));
}

void TalkingDataLog::onUse(const Arguments& arguments)
{
    TDGAItem::onUse(text(arguments, "1"), integer(arguments, "2"));
}

void TalkingDataLog::onMissionBegin(const Arguments& arguments)
{
    TDGAMission::onBegin(text(arguments, "1"));
}

void TalkingDataLog::onMissionComplete(const Arguments& arguments)
{
    TDGAMission::onCompleted(text(arguments, "1"));
}

void TalkingDataLog::onMissionFailed(const Arguments& arguments)
{
    // Unlike the other two mission reports, this one reads a second text, under "2".
    TDGAMission::onFailed(text(arguments, "1"), text(arguments, "2"));
}

void TalkingDataLog::resetForTesting()
{
    // After this, setGameServer and setLevel do nothing again until the next setAccount.
    currentAccount() = nullptr;
    lastChannelId().clear();
}
