#pragma once

#include <string>
#include <sys/types.h>

namespace tesmo
{

// Returned by reference where a function has no string to give.
extern const std::string STD_STRING_EMPTY;

// The "not found" position of index searches.
inline constexpr ssize_t CC_INVALID_INDEX = -1;

} // namespace tesmo
