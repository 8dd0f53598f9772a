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
    // The descriptors the set-up context has room for; it never connects.
    static constexpr unsigned kSetUpContextDescriptors = 4;
    // The descriptors a socket's context has room for: its connection, the library's wake-up
    // pipe and a few to spare.
    static constexpr unsigned kSocketContextDescriptors = 8;

    // The library, opened by its first function call. When it cannot be opened no context or
    // connection is made, so no socket opens.
    static platform::LazyLibrary& library();

    // Once per process, on the first call: routes the library's errors and warnings through
    // WebSocketLibraryLog (its other levels stay quiet) and has it set up TLS for the process. That set-up
    // must never run again while a context lives: each run moves the slots in which the library finds its own
    // state on TLS objects, and a context made before the move can no longer find, nor free, its client TLS
    // state (every certificate it loaded) when it goes. So the set-up runs in one context of its own, with no
    // host, kept for the process; a socket's context never asks for it (see WebSocket). False when the
    // library or its TLS is missing.
    static bool setUpOnce();
};

} // namespace tesmo::network
