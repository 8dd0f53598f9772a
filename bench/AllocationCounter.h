#pragma once

#include <cstddef>

namespace tesmo::bench
{

// Number of operator new calls in the whole benchmark program so far, so frame
// benchmarks can report whether a steady-state frame allocates. The C allocator
// (uthash's tables) is not counted.
size_t allocationCount();

} // namespace tesmo::bench
