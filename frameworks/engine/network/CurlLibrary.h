#pragma once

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

    // Opens the library on the first call (safe from any thread); false, logged once, when it
    // cannot be opened. Every libcurl function then fails as libcurl reports a failed start.
    static bool load();

    // Whether a call has opened it in this process.
    static bool isLoaded();

    // The library's function of that name, or null when it is not open or has no such function.
    static void* function(const char* name);
};

} // namespace tesmo::network
