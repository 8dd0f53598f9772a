#pragma once

#include "core/Log.h"

#include <string>

namespace tesmo::bindings
{

// The key's characters, or null when it holds a zero byte: the native side takes C strings, which
// would cut such a key short and let it name another key. Null keys give defaults and store nothing.
inline const char* keyWithoutZeroByte(const std::string& key)
{
    if (key.find('\0') == std::string::npos)
        return key.c_str();
    tesmo::log("a key holding a zero byte is refused");
    return nullptr;
}

} // namespace tesmo::bindings
