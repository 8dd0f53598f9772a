#pragma once

#include <optional>
#include <string>

// Run settings read from environment variables (TESMO_... and the POSIX locale
// variables). An unset or empty variable counts as absent; a value that does not
// parse is logged once per read and counts as absent.
namespace tesmo::platform
{

// The variable's text, or nothing when it is unset or empty.
std::optional<std::string> readSetting(const char* name);

// A whole decimal number, or nothing when absent or not a number.
std::optional<long> readIntegerSetting(const char* name);

// A finite decimal number, or nothing when absent or not a number.
std::optional<double> readNumberSetting(const char* name);

// "1", "true", "yes", "on" are true; "0", "false", "no", "off" false (any case);
// anything else is logged and gives the fallback.
bool readFlagSetting(const char* name, bool fallback);

} // namespace tesmo::platform
