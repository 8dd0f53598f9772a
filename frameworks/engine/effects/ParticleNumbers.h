#pragma once

#include <cmath>
#include <cstdint>

namespace tesmo::particlenumbers
{

// Numbers from lists and scripts may be anything: these conversions never overflow.

inline float finiteOrZero(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}

inline uint32_t saturatingUnsigned(float value)
{
    if (!(value > 0.0f))
        return 0;
    if (value >= 4294967295.0f)
        return UINT32_MAX;
    return static_cast<uint32_t>(value);
}

// A colour component times 255, truncated, within 0 .. 255; NaN gives 0.
inline uint8_t colorByte(float scaled)
{
    if (!(scaled > 0.0f))
        return 0;
    if (scaled >= 255.0f)
        return 255;
    return static_cast<uint8_t>(scaled);
}

} // namespace tesmo::particlenumbers
