#pragma once

#include "platform/linux/NativeValue.h"

#include <optional>
#include <string>

// The channel adapter's base: neutral answers for a channel that lacks a feature. MyPlatform
// forwards the scripts' store calls to the one adapter it holds.
class PlatformBase
{
public:
    virtual ~PlatformBase() = default;

    // The channel's name and id; none here.
    virtual std::optional<std::string> getName() const { return std::nullopt; }
    virtual std::optional<std::string> getChannel() const { return std::nullopt; }

    virtual void login() {}
    virtual void logout() {}
    // The order as the scripts give it ("order_id", "product_name", "amount").
    virtual void pay(const tesmo::platform::NativeDictionary& order) { (void)order; }
    virtual void exitGame() {}
    virtual void submitUinfo(const tesmo::platform::NativeDictionary& userInfo) { (void)userInfo; }
    virtual void showUserCenter() {}

    virtual int isNeedExitRelogin() const { return 0; }
    virtual int isNeedShowUserCenter() const { return 0; }
    virtual int isNeedSubmitUinfo() const { return 0; }
    virtual int isNeedPlatformExit() const { return 0; }
    virtual int isNeedShowLargePay() const { return 1; }
};
