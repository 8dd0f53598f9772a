/*
 * Turns account calls into entries of the record that DCAgent owns, so they stand in call order
 * with the agent's and the events' own; numbers are written as decimal text.
 */
#include "platform/linux/DCAccount.h"

#include "platform/linux/DCAgent.h"

namespace tesmo::platform
{

void DCAccount::login(const std::string& accountId, const std::string& gameServer)
{
    DCAgent::recorder().record("DCAccount", "login:gameServer:", {accountId, gameServer});
}

void DCAccount::logout()
{
    DCAgent::recorder().record("DCAccount", "logout");
}

void DCAccount::setGender(int gender)
{
    DCAgent::recorder().record("DCAccount", "setGender:", {std::to_string(gender)});
}

void DCAccount::setLevel(int level)
{
    DCAgent::recorder().record("DCAccount", "setLevel:", {std::to_string(level)});
}

} // namespace tesmo::platform
