#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tesmo::platform
{

// Text from outside (a server's answer, a message) made safe for one log line: at most maxBytes
// bytes, cut between characters, with control characters and malformed UTF-8 shown as "?", so
// it can neither break the line nor drive a terminal.
std::string printableLogText(std::string_view text, std::size_t maxBytes);

} // namespace tesmo::platform
