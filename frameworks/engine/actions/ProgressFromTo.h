#pragma once

#include "actions/ActionInterval.h"

namespace tesmo
{

class ProgressTimer;

// Moves a progress timer's percentage between two given values. On any other node it runs its
// duration and changes nothing.
class ProgressFromTo : public ActionInterval
{
public:
    static ProgressFromTo* create(float duration, float fromPercentage, float toPercentage);

    ProgressFromTo* clone() const override;
    // From the end value back to the start value.
    ProgressFromTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    ProgressFromTo() = default;
    bool initWithDuration(float duration, float fromPercentage, float toPercentage);

private:
    float _to = 0.0f;
    float _from = 0.0f;
    ProgressTimer* _timer = nullptr;
};

} // namespace tesmo
