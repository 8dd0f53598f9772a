#pragma once

#include "actions/EaseRateAction.h"

namespace tesmo
{

// Paces its inner action along the power curve t^rate mirrored about the middle.
class EaseInOut : public EaseRateAction
{
public:
    static EaseInOut* create(ActionInterval* action, float rate);

    EaseInOut* clone() const override;
    // EaseInOut with the same rate, over the reversed inner action.
    EaseInOut* reverse() const override;
    void update(float time) override;

protected:
    EaseInOut() = default;
};

} // namespace tesmo
