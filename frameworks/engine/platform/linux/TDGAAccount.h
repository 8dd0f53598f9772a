#pragma once

#include <string>

namespace tesmo::platform
{

// Stand-in for the TalkingData SDK's player account (see TalkingDataGA).
class TDGAAccount
{
public:
    // The account with the id; the SDK owns it and keeps it for the rest of the run, and the
    // same id gives the same account.
    static TDGAAccount* setAccount(const std::string& accountId);

    void setGameServer(const std::string& gameServer);
    void setLevel(int level);

    const std::string& getAccountId() const { return _accountId; }

private:
    explicit TDGAAccount(std::string accountId) : _accountId(std::move(accountId)) {}

    std::string receiverName() const;

    std::string _accountId;
};

} // namespace tesmo::platform
