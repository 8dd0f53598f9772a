#pragma once

#include "platform/linux/NativeValue.h"

#include <cstdint>
#include <string>

// How the shell's bridged class methods read their dictionary argument: by key, as text or as a
// number; a missing key reads as "" or 0.
namespace BridgeArguments
{

bool has(const tesmo::platform::NativeDictionary& arguments, const std::string& key);
std::string text(const tesmo::platform::NativeDictionary& arguments, const std::string& key);
int32_t integer(const tesmo::platform::NativeDictionary& arguments, const std::string& key);
double real(const tesmo::platform::NativeDictionary& arguments, const std::string& key);

} // namespace BridgeArguments
