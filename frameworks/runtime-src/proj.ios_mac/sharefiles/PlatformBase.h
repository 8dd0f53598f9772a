#pragma once

#include "platform/linux/NativeValue.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>

// Where an adapter reports the store's results: MyPlatform hands its own handlers to the adapter it
// makes, so that the adapter never names MyPlatform. A missing handler drops that result.
struct PlatformResults
{
    std::function<void(int code, const std::string& platformUserId, const std::string& token)> login;
    std::function<void()> logout;
    std::function<void(const std::string& result)> payEnd;
};

// The channel adapter's base: neutral answers for a channel that lacks a feature. MyPlatform
// forwards the scripts' store calls to the one adapter it holds.
class PlatformBase
{
public:
    explicit PlatformBase(PlatformResults results = {}) : _results(std::move(results)) {}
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

protected:
    void reportLogin(int code, const std::string& platformUserId, const std::string& token) const
    {
        if (_results.login)
            _results.login(code, platformUserId, token);
    }
    void reportLogout() const
    {
        if (_results.logout)
            _results.logout();
    }
    void reportPayEnd(const std::string& result) const
    {
        if (_results.payEnd)
            _results.payEnd(result);
    }

private:
    PlatformResults _results;
};
