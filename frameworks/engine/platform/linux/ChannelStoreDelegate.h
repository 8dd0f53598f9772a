#pragma once

#include <string>

namespace tesmo::platform
{

// What the channel store's SDK reports back to the game, on the main thread.
class ChannelStoreDelegate
{
public:
    virtual ~ChannelStoreDelegate() = default;

    // A log-in finished with the session token.
    virtual void loginCallBack(const std::string& token) = 0;
    // A quick log-in with the last user finished with the session token.
    virtual void quickLogCallBack(const std::string& token) = 0;
    // The user logged out from the store's screens.
    virtual void logOutCallBack() = 0;
    // The payment screen was closed. It says nothing about whether anything was paid.
    virtual void closePayCallback() = 0;
};

} // namespace tesmo::platform
