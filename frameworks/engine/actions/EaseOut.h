#pragma once

#include "actions/EaseRateAction.h"

namespace tesmo
{

// Paces its inner action along the power curve t^(1/rate).
class EaseOut : public EaseRateAction
{
public:
    static EaseOut* create(ActionInterval* action, float rate);

    EaseOut* clone() const override;
    // EaseOut with the inverse rate, over the reversed inner action.
    EaseOut* reverse() const override;
    void update(float time) override;

protected:
    EaseOut() = default;
};

} // namespace tesmo
