#pragma once

#include "platform/linux/LazyLibrary.h"

// libtiff, and the compression libraries it needs in turn, are opened when the engine first decodes
// a TIFF picture, not when the program starts: few games ship one, and the start would map them all.
// The engine's calls keep their usual names: TiffLibrary.cpp defines the libtiff functions the
// engine uses and forwards each to the library opened here.
namespace tesmo::platform
{

class TiffLibrary
{
public:
    // The file opened: the library's run-time name on Debian and most other systems.
    static constexpr const char* kFileName = "libtiff.so.6";

    // The library, opened by its first function call. When it cannot be opened no TIFF opens, so
    // every TIFF picture fails to decode as a damaged one does.
    static LazyLibrary& library();
};

} // namespace tesmo::platform
