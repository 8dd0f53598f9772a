#pragma once

#include <cstddef>

namespace tesmo
{

namespace detail
{

template<bool kForWriting>
inline void prefetchLine(const char* line)
{
#if defined(__x86_64__)
    // The builtin asks for a line to read unless the target names PREFETCHW; every x86-64
    // processor decodes the instruction, one that lacks it as a plain prefetch or no operation.
    if constexpr (kForWriting)
        asm volatile("prefetchw %0" : : "m"(*line));
    else
        __builtin_prefetch(line, 0);
#else
    __builtin_prefetch(line, kForWriting ? 1 : 0);
#endif
}

template<bool kForWriting>
inline void prefetchLines(const void* begin, size_t bytes)
{
    constexpr size_t kCacheLine = 64;
    const char* first = static_cast<const char*>(begin);
    const char* last = first + bytes - 1;
    for (const char* line = first; line < last; line += kCacheLine)
        prefetchLine<kForWriting>(line);
    prefetchLine<kForWriting>(last);
}

} // namespace detail

// Asks for every cache line of the bytes. The nodes, commands and quads of a large scene lie
// scattered in memory, so a walk over them would otherwise wait for each.
inline void prefetchBytes(const void* begin, size_t bytes)
{
    detail::prefetchLines<false>(begin, bytes);
}

// prefetchBytes for bytes about to be written: the lines arrive ready to take the stores, which
// otherwise wait in order behind every store to a line still on its way.
inline void prefetchBytesForWriting(const void* begin, size_t bytes)
{
    detail::prefetchLines<true>(begin, bytes);
}

} // namespace tesmo
