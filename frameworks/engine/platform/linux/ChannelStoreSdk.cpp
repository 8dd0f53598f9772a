/*
 * Passes the log-in, user-screen and payment calls to the recorder, and lets a caller play the
 * store's answers, which go straight to the delegate. Log-in and log-out answers are not tied to
 * requests: finishLogin, finishQuickLogin and finishLogout need no earlier call. Payment is tied:
 * showPayment sets a flag that closePaymentScreen requires and clears.
 */
#include "platform/linux/ChannelStoreSdk.h"

#include "platform/linux/ChannelStoreDelegate.h"

namespace tesmo::platform
{

namespace
{

constexpr const char* kReceiver = "ChannelStoreSdk";

} // namespace

ChannelStoreSdk& ChannelStoreSdk::sharedInstance()
{
    static ChannelStoreSdk sdk;
    return sdk;
}

void ChannelStoreSdk::setLoginOption(int option)
{
    _recorder.record(kReceiver, "setLoginOption:", {std::to_string(option)});
    _loginOption = option;
}

void ChannelStoreSdk::loginWithLastUser()
{
    _recorder.record(kReceiver, "loginWithLastUser");
}

void ChannelStoreSdk::logOutUser()
{
    _recorder.record(kReceiver, "logOutUser");
}

void ChannelStoreSdk::showUserView()
{
    _recorder.record(kReceiver, "showUserView");
}

void ChannelStoreSdk::showUserCenter()
{
    _recorder.record(kReceiver, "showUserCenter");
}

void ChannelStoreSdk::showPayment(const std::string& orderId, const std::string& fee,
                                  const std::string& gameId, const std::string& gameServer,
                                  const std::string& subject, const std::string& signingKey,
                                  const std::string& userId, const std::string& urlScheme)
{
    // Only whether a key was given reaches the record, so a missing key can be noticed without the
    // key being stored.
    _recorder.record(kReceiver, "showPayment",
                     {orderId, fee, gameId, gameServer, subject,
                      signingKey.empty() ? "<no signing key>" : "<signing key>", userId, urlScheme});
    _paymentScreenShown = true;
}

void ChannelStoreSdk::finishLogin(const std::string& token)
{
    if (_delegate != nullptr)
        _delegate->loginCallBack(token);
}

void ChannelStoreSdk::finishQuickLogin(const std::string& token)
{
    if (_delegate != nullptr)
        _delegate->quickLogCallBack(token);
}

void ChannelStoreSdk::finishLogout()
{
    if (_delegate != nullptr)
        _delegate->logOutCallBack();
}

bool ChannelStoreSdk::closePaymentScreen()
{
    if (!_paymentScreenShown)
        return false;
    // Cleared before the callback, so a delegate that opens another payment from closePayCallback
    // leaves that new screen marked as shown.
    _paymentScreenShown = false;
    if (_delegate != nullptr)
        _delegate->closePayCallback();
    // True even without a delegate, because a shown screen was closed.
    return true;
}

void ChannelStoreSdk::resetForTesting()
{
    _recorder.clear();
    _loginOption = 0;
    _paymentScreenShown = false;
}

} // namespace tesmo::platform
