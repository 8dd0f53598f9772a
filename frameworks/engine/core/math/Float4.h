#pragma once

#include <cstdint>
#include <cstring>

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

// Each lane's absolute value, as std::fabs gives it: the sign bit cleared.
inline Float4 magnitudeOf(Float4 value)
{
    Int4 bits;
    std::memcpy(&bits, &value, sizeof(bits));
    bits &= 0x7fffffff;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// Each lane's larger value, as std::max(a, b) gives it: a unless a < b.
inline Float4 largerOf(Float4 a, Float4 b)
{
    return a < b ? b : a;
}

} // namespace tesmo
