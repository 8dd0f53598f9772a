#include "core/NumericConversions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace tesmo
{

int32_t truncateToInt(double value)
{
    if (std::isnan(value))
        return 0;
    // Exactly representable bounds: anything in the open interval truncates into range.
    if (value >= 2147483648.0)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483649.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

uint32_t truncateToUnsigned(double value)
{
    if (!(value > 0.0))
        return 0;
    if (value >= 4294967296.0)
        return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(value);
}

uint8_t truncateToByte(double value)
{
    return static_cast<uint8_t>(truncateToInt(value));
}

int32_t parseInt(const char* text)
{
    if (text == nullptr)
        return 0;
    const int savedErrno = errno;
    // strtol saturates at the long range itself; the clamp narrows that to 32 bits.
    const long parsed = std::strtol(text, nullptr, 10);
    errno = savedErrno;
    if (parsed > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (parsed < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(parsed);
}

double parseDouble(const char* text)
{
    if (text == nullptr)
        return 0.0;
    const int savedErrno = errno;
    const double parsed = std::strtod(text, nullptr);
    errno = savedErrno;
    return parsed;
}

float narrowToFloat(double value)
{
    // Rounding to nearest: from half a step above the largest float on, the result is infinite.
    constexpr float largest = std::numeric_limits<float>::max();
    constexpr double overflowsAt = 0x1.ffffffp127;
    constexpr float infinity = std::numeric_limits<float>::infinity();
    if (std::fabs(value) >= overflowsAt)
        return value > 0 ? infinity : -infinity;
    if (std::fabs(value) > largest)
        return value > 0 ? largest : -largest;
    return static_cast<float>(value);
}

} // namespace tesmo
