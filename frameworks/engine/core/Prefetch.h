#pragma once

#include <cstddef>

namespace tesmo
{

// Asks for every cache line of the bytes. The nodes, commands and quads of a large scene lie
// scattered in memory, so a walk over them would otherwise wait for each.
inline void prefetchBytes(const void* begin, size_t bytes)
{
    constexpr size_t kCacheLine = 64;
    const char* first = static_cast<const char*>(begin);
    const char* last = first + bytes - 1;
    for (const char* line = first; line < last; line += kCacheLine)
        __builtin_prefetch(line);
    __builtin_prefetch(last);
}

} // namespace tesmo
