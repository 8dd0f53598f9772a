#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tesmo::network
{

// A message the push server has for the player.
struct PushMessage
{
    // Sent back with the next request, so the server sends only newer messages.
    int nid = 0;
    // Plain text.
    std::string content;
};

// The message in a push server's answer, {"code":1,"data":{"nid":<number>,"push_content":<text>}}.
// Nothing when "code" is not a number whose integer value is 1, and nothing when the answer is
// not JSON in UTF-8, not an object, or "data", "nid" (a number within the int range, cut to a
// whole number) or "push_content" (a string) is missing or of another type.
std::optional<PushMessage> parsePushAnswer(std::string_view answer);

} // namespace tesmo::network
