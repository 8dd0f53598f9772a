#pragma once

namespace tesmo
{

// Tolerance of every `equals` of the math types: 2^-23.
inline constexpr float kFloatEpsilon = 1.1920928955078125e-7f;

// Below this a length counts as zero (normalising) and a determinant as singular (inverting).
inline constexpr float kMathTolerance = 2e-37f;

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kPiOver2 = 1.57079632679489661923f;

} // namespace tesmo
