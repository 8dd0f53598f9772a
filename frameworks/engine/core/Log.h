#pragma once

#include <cstddef>
#include <string_view>

namespace tesmo
{

// Longest text one log line carries after its prefix; longer text is cut, and the cut marked.
constexpr std::size_t kMaxLogLength = 2000;
// What every line the engine writes begins with.
inline constexpr std::string_view kLogPrefix = "tesmo: ";

// The engine's one logging function: printf-style, one line to standard output behind the
// "tesmo: " prefix, and the line (without the prefix) to the console the Director has
// published, whose clients may have asked for it. Whatever the arguments hold (names from
// files, a script's strings, a server's answer), it stays one line: control characters and
// malformed UTF-8 are shown as "?" and text past kMaxLogLength bytes is cut between characters
// (printableLogText). Any thread.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The same line on standard error only: for the program's own start-up failures.
void logToStandardError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// One log line for each line of a report the engine writes itself (a listing, a driver's
// compile log); empty lines are left out. Never for text from outside, where a line feed must
// not start a line.
void logEachLine(std::string_view report);

} // namespace tesmo
