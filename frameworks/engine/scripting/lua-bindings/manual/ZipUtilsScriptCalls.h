#pragma once

#include "core/ZipUtils.h"

#include <cstdlib>
#include <sys/types.h>

namespace tesmo::bindings
{

// The file inflaters as scripts reach them: the inflated length, or -1; the bytes themselves
// have no Lua form and are freed at once.
inline ssize_t inflatedLengthOfCCZFile(const char* path)
{
    unsigned char* out = nullptr;
    const ssize_t length = ZipUtils::inflateCCZFile(path, &out);
    std::free(out);
    return length;
}

inline ssize_t inflatedLengthOfGZipFile(const char* path)
{
    unsigned char* out = nullptr;
    const ssize_t length = ZipUtils::inflateGZipFile(path, &out);
    std::free(out);
    return length;
}

} // namespace tesmo::bindings
