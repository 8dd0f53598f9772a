#pragma once

#include <cstddef>

namespace tesmo::test
{

// Counts the bytes the calling thread allocates from the C++ heap between start and stop (what
// the sanitizer's allocator hands out; Lua's own heap is not counted), for tests that a piece of
// work builds no copy of its input on the side. Needs the sanitizer's allocator hooks; without
// them isAvailable is false.
class HeapAllocationMeter
{
public:
    static bool isAvailable();

    void start();
    // The bytes allocated since start, frees not subtracted.
    size_t stop();

    // The bytes the whole process holds from the heap now (every thread's, frees subtracted).
    static size_t bytesInUse();
};

} // namespace tesmo::test
