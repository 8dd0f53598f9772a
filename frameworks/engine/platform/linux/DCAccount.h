#pragma once

#include <string>

namespace tesmo::platform
{

// Stand-in for the DataEye SDK's player account (see DCAgent).
class DCAccount
{
public:
    static void login(const std::string& accountId, const std::string& gameServer);
    static void logout();
    static void setGender(int gender);
    static void setLevel(int level);
};

} // namespace tesmo::platform
