#pragma once

#include "platform/linux/LazyLibrary.h"

// libwebsockets, with the TLS libraries it needs, is opened when the first WebSocket starts, not
// when the program starts. The engine's calls keep their usual names: WebSocketLibrary.cpp defines
// the libwebsockets functions the engine uses and forwards each to the library opened here.
namespace tesmo::network
{

class WebSocketLibrary
{
public:
    // The file opened: the library's run-time name on Debian.
    static constexpr const char* kFileName = "libwebsockets.so.17";

    // The library, opened by its first function call. When it cannot be opened no context or
    // connection is made, so no socket opens.
    static platform::LazyLibrary& library();
};

} // namespace tesmo::network
