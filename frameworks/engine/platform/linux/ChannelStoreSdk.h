#pragma once

#include "platform/linux/SdkCallRecorder.h"

#include <string>

namespace tesmo::platform
{

class ChannelStoreDelegate;

// Stand-in for the channel store's closed log-in and payment SDK. It keeps the SDK's calls,
// records them (the payment signing key only as "<signing key>"), and shows no screens: tests
// play the user's part through the finish and close functions, which call the delegate as the
// store's screens would. Main thread only.
class ChannelStoreSdk
{
public:
    static ChannelStoreSdk& sharedInstance();

    // The delegate is not owned; null detaches.
    void setDelegate(ChannelStoreDelegate* delegate) { _delegate = delegate; }
    ChannelStoreDelegate* getDelegate() const { return _delegate; }

    void setLoginOption(int option);
    // Logs in with the last user (the store's log-in screen when there is none).
    void loginWithLastUser();
    void logOutUser();
    void showUserView();
    void showUserCenter();
    // Opens the payment screen for the order. The store signs the request with the key; it is
    // used, never kept.
    void showPayment(const std::string& orderId, const std::string& fee, const std::string& gameId,
                     const std::string& gameServer, const std::string& subject, const std::string& signingKey,
                     const std::string& userId, const std::string& urlScheme);

    int getLoginOption() const { return _loginOption; }
    bool isPaymentScreenShown() const { return _paymentScreenShown; }
    SdkCallRecorder& recorder() { return _recorder; }

    // The user's part, for tests: each reports to the delegate, if any.
    void finishLogin(const std::string& token);
    void finishQuickLogin(const std::string& token);
    void finishLogout();
    // Closes the payment screen; false, reporting nothing, when none is shown.
    bool closePaymentScreen();

    // Forgets the record, the option and an open payment screen; the delegate stays.
    void resetForTesting();

private:
    ChannelStoreSdk() = default;

    ChannelStoreDelegate* _delegate = nullptr;
    int _loginOption = 0;
    bool _paymentScreenShown = false;
    SdkCallRecorder _recorder;
};

} // namespace tesmo::platform
