#pragma once

#include <cstdint>

namespace tesmo
{

// Four lanes in one register where the target has them; plain code elsewhere. Loaded from and
// stored to float arrays with memcpy, which compiles to one unaligned move.
using Float4 = float __attribute__((vector_size(16)));
using Int4 = int32_t __attribute__((vector_size(16)));

// The lane in all four lanes.
template<int lane>
inline Float4 splat(Float4 value)
{
    return __builtin_shufflevector(value, value, lane, lane, lane, lane);
}

} // namespace tesmo
