#pragma once

#include "platform/linux/ChannelStoreDelegate.h"
#include "proj.ios_mac/sharefiles/PlatformBase.h"

#include <string>

// The channel adapter for the "tremlind" store: the only code that knows the store's SDK. It is
// the SDK's delegate for as long as it lives and reports the SDK's results to the handlers it is
// made with.
//
// The store's game id and payment signing key are deployment settings (TESMO_STORE_GAME_ID,
// TESMO_STORE_PAY_SIGN_KEY; see DeploymentSettings), read once when the adapter is made and
// never logged. Without both, no payment screen is shown.
class Platform : public PlatformBase, public tesmo::platform::ChannelStoreDelegate
{
public:
    explicit Platform(PlatformResults results = {});
    ~Platform() override;
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    std::optional<std::string> getName() const override;
    std::optional<std::string> getChannel() const override;
    void login() override;
    void logout() override;
    void pay(const tesmo::platform::NativeDictionary& order) override;
    void showUserCenter() override;
    int isNeedShowUserCenter() const override { return 1; }

    void loginCallBack(const std::string& token) override;
    void quickLogCallBack(const std::string& token) override;
    void logOutCallBack() override;
    void closePayCallback() override;

private:
    std::string _gameId;
    std::string _signingKey;
};
