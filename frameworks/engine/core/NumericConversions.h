#pragma once

#include <cstdint>

namespace tesmo
{

// Conversions from loosely typed data (values, property lists, script numbers) that must
// give a defined answer for every input: NaN reads as 0 and out-of-range numbers saturate.

// Truncates toward zero, saturating to the 32-bit range.
int32_t truncateToInt(double value);

// Truncates toward zero into 0 .. 2^32 - 1: NaN and negative values give 0, larger ones the top.
uint32_t truncateToUnsigned(double value);

// The low 8 bits of truncateToInt.
uint8_t truncateToByte(double value);

// Like atoi, but saturating: leading white space and a sign are accepted, parsing stops at
// the first non-digit ("12abc" is 12) and "99999999999" is the largest int. Null reads as 0.
int32_t parseInt(const char* text);

// Like atof; null reads as 0.
double parseDouble(const char* text);

// Narrows to float; values beyond the float range become infinities of their sign.
float narrowToFloat(double value);

} // namespace tesmo
