#pragma once

#include "platform/linux/LazyLibrary.h"

// libwebp is opened when the engine first decodes a WebP picture, not when the program starts. The
// engine's calls keep their usual names: WebpLibrary.cpp defines the libwebp functions the engine
// uses and forwards each to the library opened here.
namespace tesmo::platform
{

class WebpLibrary
{
public:
    // The file opened: the library's run-time name on Debian and most other systems.
    static constexpr const char* kFileName = "libwebp.so.7";

    // The library, opened by its first function call. When it cannot be opened every WebP picture
    // fails to decode as a damaged one does.
    static LazyLibrary& library();
};

} // namespace tesmo::platform
