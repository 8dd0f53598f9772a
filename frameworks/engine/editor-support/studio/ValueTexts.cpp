/*
 * Turns value texts into numbers without regard to the C locale. The float and double readers skip
 * what std::from_chars does not accept, leading blanks and a plus sign, and let it do the rest. It
 * reports a value out of range without telling too large from too small, so the float reader tries
 * again as a double, and both fall back on counting digits.
 */
#include "editor-support/studio/ValueTexts.h"

#include "core/NumericConversions.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace studio
{

namespace
{

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The power of ten of a decimal number's leading digit, for a text std::from_chars read but
// found beyond even the double range: positive means too large, otherwise too small. Bounded,
// so a long exponent cannot overflow.
long decimalMagnitude(const char* first, const char* last)
{
    const char* p = first;
    if (p != last && *p == '-')
        ++p;
    long integerDigits = 0;
    bool leading = true;
    long leadingFractionZeros = 0;
    for (; p != last && isDigit(*p); ++p)
    {
        // Leading zeros do not count: "007" has one integer digit. The flag stays set through
        // them, so that in "0.001" the zeros after the point are counted.
        if (leading && *p == '0')
            continue;
        leading = false;
        ++integerDigits;
    }
    if (p != last && *p == '.')
    {
        for (++p; p != last && isDigit(*p); ++p)
        {
            if (!leading)
                continue;
            if (*p != '0')
                leading = false;
            else
                ++leadingFractionZeros;
        }
    }
    long exponent = 0;
    if (p != last && (*p == 'e' || *p == 'E'))
    {
        ++p;
        const bool negative = p != last && *p == '-';
        if (p != last && (*p == '-' || *p == '+'))
            ++p;
        // The cap is applied after each digit, so the largest intermediate value is 100000000 * 10
        // + 9 = 1000000009, which still fits a 32-bit long.
        for (; p != last && isDigit(*p); ++p)
            exponent = std::min(exponent * 10 + (*p - '0'), 100000000L);
        if (negative)
            exponent = -exponent;
    }
    // "123e400" gives 400 + 3 = 403, too large; "0.001e-400" gives -400 - 2 = -402, too small. The
    // callers use only the sign.
    return exponent + (integerDigits > 0 ? integerDigits : -leadingFractionZeros);
}

} // namespace

int intFromText(const char* text)
{
    return tesmo::parseInt(text);
}

float floatFromText(const char* text)
{
    if (text == nullptr)
        return 0.0f;
    while (std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    if (*text == '+')
        ++text;
    const char* last = text + std::strlen(text);
    float value = 0.0f;
    const auto [end, error] = std::from_chars(text, last, value);
    if (error == std::errc())
        return value;
    if (error != std::errc::result_out_of_range)
        return 0.0f;
    // Out of the float range: the double range tells which way, or else the digits do.
    const bool negative = *text == '-';
    double wide = 0.0;
    // "1e39" reads as a double above FLT_MAX and gives FLT_MAX; "1e-50" reads as a tiny double and
    // gives 0. "1e400" fails here too, and its magnitude of 401 makes it FLT_MAX.
    const auto [wideEnd, wideError] = std::from_chars(text, end, wide);
    const bool tooLarge = wideError == std::errc() ? std::fabs(wide) > FLT_MAX : decimalMagnitude(text, end) > 0;
    if (tooLarge)
        return negative ? -FLT_MAX : FLT_MAX;
    return negative ? -0.0f : 0.0f;
}

double doubleFromText(const char* text)
{
    if (text == nullptr)
        return 0.0;
    while (std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    if (*text == '+')
        ++text;
    const char* last = text + std::strlen(text);
    double value = 0.0;
    const auto [end, error] = std::from_chars(text, last, value);
    if (error == std::errc())
        return value;
    if (error != std::errc::result_out_of_range)
        return 0.0;
    const bool negative = *text == '-';
    // With no wider type to try, the digits decide at once: "-1e400" has magnitude 401 and gives
    // minus infinity, "1e-400" has -399 and gives 0.
    if (decimalMagnitude(text, end) > 0)
        return negative ? -HUGE_VAL : HUGE_VAL;
    return negative ? -0.0 : 0.0;
}

// The limits are tested before the cast because converting a double beyond the float range is
// undefined. Infinities become the largest float of their sign; NaN fails both comparisons and
// stays NaN.
float floatFromDouble(double value)
{
    if (value > FLT_MAX)
        return FLT_MAX;
    if (value < -FLT_MAX)
        return -FLT_MAX;
    return static_cast<float>(value);
}

} // namespace studio
