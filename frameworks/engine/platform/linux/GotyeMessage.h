#pragma once

#include "platform/linux/GotyeUser.h"

#include <string>

namespace gotyeapi
{

enum class GotyeMessageType
{
    Text = 0,
    Image = 1,
    Audio = 2,
};

enum class GotyeMediaType
{
    None = 0,
    Image = 1,
    Audio = 2,
};

// The media a message carries: where the service keeps it, where it lies on the device once
// downloaded, and its length in milliseconds.
struct GotyeMedia
{
    GotyeMediaType type = GotyeMediaType::None;
    std::string url;
    std::string path;
    int duration = 0;
};

// One message of the voice-chat service.
struct GotyeMessage
{
    GotyeMessageType type = GotyeMessageType::Text;
    GotyeUser sender;
    GotyeUser receiver;
    std::string text;
    GotyeMedia media;

    static GotyeMessage createTextMessage(const GotyeUser& receiver, const std::string& text);
    // An empty text message; callers make it what they need.
    static GotyeMessage createMessage(const GotyeUser& receiver);
};

} // namespace gotyeapi
