#pragma once

namespace tesmo
{

// The numbers that shape an action's curve (an ease's rate, an elastic period, a Bezier ease's
// control values) are kept to those the curve turns into positions: a rate of -1, or a period of 0
// or 1e300, puts the node at NaN, NaN for good. A refused number leaves the value before it (the
// default for a new action) in place, as time factors are refused (core/TimeFactor.h).
struct ActionParameter
{
    // The power eases' exponent: beyond these a curve is a step, and its reverse (1 / rate) still fits.
    static constexpr float kSmallestRate = 0.001f;
    static constexpr float kLargestRate = 1000.0f;
    // The elastic eases' period; 0 stands for the default period.
    static constexpr float kSmallestPeriod = 0.001f;
    static constexpr float kLargestPeriod = 1000.0f;
    // A Bezier ease's control values, in whole runs of the inner action.
    static constexpr float kLargestControlValue = 1000.0f;

    // True when value lies from lowest to highest (and so is a number); otherwise logs that the
    // owner refused it as `what`.
    static bool accept(float value, float lowest, float highest, const char* owner, const char* what);
    static bool acceptRate(float rate, const char* owner);
    // A period from kSmallestPeriod to kLargestPeriod, or 0.
    static bool acceptPeriod(float period, const char* owner);
    static bool usablePeriod(float period);
};

} // namespace tesmo
