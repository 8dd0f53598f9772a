#pragma once

#include "actions/Action.h"

namespace tesmo
{

// An action with a duration in seconds.
class FiniteTimeAction : public Action
{
public:
    // Longer durations, infinity among them, are held as this one, which never ends in practice
    // (a float elapsed time stops growing by frames after a few days): held as given, their
    // ratios in composites (a part's share of a sequence, a spawn's padding) came out as no
    // number or 0, and an endless delay ended at once.
    static constexpr float kLongestDuration = 1.0e9f;
    static float boundedDuration(float duration)
    {
        return duration > kLongestDuration ? kLongestDuration : duration;
    }

    float getDuration() const { return _duration; }
    // Stored as given but for the bound above; initialisers raise a zero duration, this does not.
    void setDuration(float duration) { _duration = boundedDuration(duration); }

    FiniteTimeAction* clone() const override = 0;
    FiniteTimeAction* reverse() const override = 0;

protected:
    FiniteTimeAction() = default;

    float _duration = 0.0f;
};

} // namespace tesmo
