#pragma once

#include <string>

namespace gotyeapi
{

// A user of the voice-chat service, known by name; also the target of talk and messages.
struct GotyeUser
{
    std::string name;
};

} // namespace gotyeapi
