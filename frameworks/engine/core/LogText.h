#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tesmo
{

// What ends a text that printableLogText cut.
inline constexpr std::string_view kLogTextCutMark = "...";

// Text from outside (a file's name, a server's answer, a script's string) made safe for one log
// line: control characters, bidirectional controls, line and paragraph separators, invisible
// format characters and malformed UTF-8 shown as "?", so it can neither break, reorder nor hide
// the line, nor drive a terminal, and at most maxBytes bytes. A longer text is cut between characters and
// ends with kLogTextCutMark (when maxBytes leaves room for it).
std::string printableLogText(std::string_view text, std::size_t maxBytes);

} // namespace tesmo
