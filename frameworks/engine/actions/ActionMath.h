#pragma once

#include <cmath>
#include <cstdint>

// Arithmetic the property actions share.
namespace tesmo::actionmath
{

// The turn from start to destination the short way round: a difference above 180 loses 360,
// one below -180 gains 360.
inline float shortestTurn(float start, float destination)
{
    float difference = destination - start;
    if (difference > 180.0f)
        difference -= 360.0f;
    if (difference < -180.0f)
        difference += 360.0f;
    return difference;
}

// The cubic Bezier polynomial through a, b, c, d at t.
inline float bezierAt(float a, float b, float c, float d, float t)
{
    const float u = 1.0f - t;
    return u * u * u * a + 3.0f * t * u * u * b + 3.0f * t * t * u * c + t * t * t * d;
}

// The value truncated toward zero, as an integer's low 16 bits. Eases hand out progress far
// outside 0 to 1, so the value may not fit an int; the remainder keeps the same bits
// without an out-of-range conversion.
inline int16_t lowBits16(float value)
{
    if (!std::isfinite(value))
        return 0;
    double remainder = std::fmod(std::trunc(static_cast<double>(value)), 65536.0);
    if (remainder < 0.0)
        remainder += 65536.0;
    return static_cast<int16_t>(static_cast<uint16_t>(remainder));
}

// Likewise, the low 8 bits: what opacity and colour channels receive.
inline uint8_t lowByte(float value)
{
    return static_cast<uint8_t>(static_cast<uint16_t>(lowBits16(value)));
}

// The value held between two limits given in either order.
inline float clampBetween(float value, float limitA, float limitB)
{
    const float low = limitA < limitB ? limitA : limitB;
    const float high = limitA < limitB ? limitB : limitA;
    return value < low ? low : (value > high ? high : value);
}

} // namespace tesmo::actionmath
