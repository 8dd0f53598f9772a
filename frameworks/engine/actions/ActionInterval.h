#pragma once

#include "actions/FiniteTimeAction.h"

namespace tesmo
{

// An action spread over its duration: step() turns frame time into a progress
// between 0 and 1 for update(). The first step after a start reports 0 whatever
// its dt; time counts from the second step on. An action without duration (0 or less
// held) reports 1 at its first step and is done. A step that left repeats' laps owed (LapBudget)
// is not done, whatever the time: the laps run in the steps after it.
class ActionInterval : public FiniteTimeAction
{
public:
    float getElapsed() const { return _elapsed; }

    // Kept for scripts; no interval action has an amplitude.
    void setAmplitudeRate(float /*amplitudeRate*/) {}
    float getAmplitudeRate() const { return 0.0f; }

    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;

    ActionInterval* clone() const override = 0;
    ActionInterval* reverse() const override = 0;

    // A duration of 0 becomes FLT_EPSILON so that progress never divides by zero; a negative
    // one counts as none at all: done at the first step, which reaches the end. One beyond
    // kLongestDuration becomes that.
    bool initWithDuration(float duration);

protected:
    ActionInterval() = default;

    float _elapsed = 0.0f;
    bool _firstTick = true;

private:
    void stepProgress(float dt);

    bool _lapsOwed = false;
};

} // namespace tesmo
