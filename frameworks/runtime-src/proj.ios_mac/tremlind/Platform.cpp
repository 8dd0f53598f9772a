/*
 * Forwards login, logout, payment and user centre requests to the shared ChannelStoreSdk, and
 * passes what the SDK calls back with on to the report methods. Outcomes therefore come through
 * the callbacks, not from login() or pay() themselves. The constructor makes this object the SDK's
 * delegate, which the callbacks depend on.
 */
#include "proj.ios_mac/tremlind/Platform.h"

#include "core/Log.h"
#include "platform/linux/ChannelStoreSdk.h"
#include "platform/linux/DeploymentSettings.h"
#include "proj.ios_mac/sharefiles/BridgeArguments.h"

#include <string.h>
#include <utility>

using tesmo::platform::ChannelStoreSdk;
using tesmo::platform::NativeDictionary;

namespace
{

constexpr const char* kChannelName = "tremlind";
constexpr const char* kChannelId = "0";
constexpr const char* kUrlScheme = "com.karvoth.pvnr.tm";
constexpr const char* kGameIdSetting = "TESMO_STORE_GAME_ID";
constexpr const char* kSigningKeySetting = "TESMO_STORE_PAY_SIGN_KEY";
constexpr int kLoginOption = 1;
constexpr const char* kPaymentClosed = "close";

} // namespace

Platform::Platform(PlatformResults results)
    : PlatformBase(std::move(results)),
      _gameId(tesmo::platform::readDeploymentSetting(kGameIdSetting).value_or("")),
      _signingKey(tesmo::platform::readDeploymentSetting(kSigningKeySetting).value_or(""))
{
    // Registration waits until the base and both settings are initialised, so no callback meets a
    // half-built object.
    ChannelStoreSdk& sdk = ChannelStoreSdk::sharedInstance();
    sdk.setDelegate(this);
    sdk.setLoginOption(kLoginOption);
}

Platform::~Platform()
{
    ChannelStoreSdk& sdk = ChannelStoreSdk::sharedInstance();
    // Another Platform may have become the delegate since; clearing the entry then would cut that
    // one off.
    if (sdk.getDelegate() == this)
        sdk.setDelegate(nullptr);
    ::explicit_bzero(_signingKey.data(), _signingKey.size());
}

std::optional<std::string> Platform::getName() const
{
    return kChannelName;
}

std::optional<std::string> Platform::getChannel() const
{
    return kChannelId;
}

void Platform::login()
{
    ChannelStoreSdk::sharedInstance().loginWithLastUser();
}

void Platform::logout()
{
    ChannelStoreSdk& sdk = ChannelStoreSdk::sharedInstance();
    sdk.logOutUser();
    sdk.setLoginOption(kLoginOption);
    sdk.showUserView();
}

void Platform::pay(const NativeDictionary& order)
{
    // When both settings are missing, the message names the signing key's setting alone; it prints
    // a setting's name, not its value.
    if (_signingKey.empty() || _gameId.empty())
    {
        tesmo::log("No payment screen: the store's %s is not set for this deployment",
                   _signingKey.empty() ? kSigningKeySetting : kGameIdSetting);
        return;
    }
    const std::string orderId = BridgeArguments::text(order, "order_id");
    const std::string subject = BridgeArguments::text(order, "product_name");
    // The amount goes on as decimal text without conversion: 600 becomes "600".
    const std::string fee = std::to_string(BridgeArguments::integer(order, "amount"));
    ChannelStoreSdk::sharedInstance().showPayment(orderId, fee, _gameId, "", subject, _signingKey, "",
                                                  kUrlScheme);
}

void Platform::showUserCenter()
{
    ChannelStoreSdk::sharedInstance().showUserCenter();
}

void Platform::loginCallBack(const std::string& token)
{
    reportLogin(0, "", token);
}

void Platform::quickLogCallBack(const std::string& token)
{
    reportLogin(0, "", token);
}

void Platform::logOutCallBack()
{
    ChannelStoreSdk::sharedInstance().setLoginOption(kLoginOption);
    reportLogout();
}

void Platform::closePayCallback()
{
    // The callback carries no outcome, so this report says that the payment screen closed, not
    // whether anything was paid.
    reportPayEnd(kPaymentClosed);
}
