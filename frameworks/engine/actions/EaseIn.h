#pragma once

#include "actions/EaseRateAction.h"

namespace tesmo
{

// Paces its inner action along the power curve t^rate.
class EaseIn : public EaseRateAction
{
public:
    static EaseIn* create(ActionInterval* action, float rate);

    EaseIn* clone() const override;
    // EaseIn with the inverse rate, over the reversed inner action.
    EaseIn* reverse() const override;
    void update(float time) override;

protected:
    EaseIn() = default;
};

} // namespace tesmo
