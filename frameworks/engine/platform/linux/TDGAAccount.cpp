/*
 * Keeps one account object per id and writes each call to the recorder shared through
 * TalkingDataGA. Setters store nothing in the account; their values exist only as recorded lines.
 */
#include "platform/linux/TDGAAccount.h"

#include "platform/linux/TalkingDataGA.h"

#include <map>
#include <memory>
#include <mutex>

namespace tesmo::platform
{

TDGAAccount* TDGAAccount::setAccount(const std::string& accountId)
{
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<TDGAAccount>> accounts;
    TalkingDataGA::recorder().record("TDGAAccount", "setAccount:", {accountId});
    std::lock_guard<std::mutex> lock(mutex);
    // operator[] adds an empty entry for a new id, which the null test then fills. The map holds
    // pointers to the accounts, so addresses already returned stay valid as it grows.
    std::unique_ptr<TDGAAccount>& account = accounts[accountId];
    if (account == nullptr)
        account.reset(new TDGAAccount(accountId));
    return account.get();
}

void TDGAAccount::setGameServer(const std::string& gameServer)
{
    TalkingDataGA::recorder().record(receiverName(), "setGameServer:", {gameServer});
}

void TDGAAccount::setLevel(int level)
{
    TalkingDataGA::recorder().record(receiverName(), "setLevel:", {std::to_string(level)});
}

std::string TDGAAccount::receiverName() const
{
    return "TDGAAccount[" + _accountId + "]";
}

} // namespace tesmo::platform
