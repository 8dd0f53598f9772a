#pragma once

#include "platform/linux/LazyLibrary.h"

// libcurl, and the two dozen libraries it needs, are opened when the engine first calls into it
// (the first HTTP transfer or share), not when the program starts: a run that
// never fetches anything never maps them. The engine's calls keep their usual names: CurlLibrary.cpp
// defines the libcurl functions the engine uses and forwards each to the library opened here.
namespace tesmo::network
{

class CurlLibrary
{
public:
    // The file opened: the library's run-time name on Debian and most other systems.
    static constexpr const char* kFileName = "libcurl.so.4";

    // The library, opened by its first function call. When it cannot be opened every libcurl
    // function fails as libcurl reports a failed start.
    static platform::LazyLibrary& library();
};

} // namespace tesmo::network
