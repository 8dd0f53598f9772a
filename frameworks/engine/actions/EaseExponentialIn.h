#pragma once

#include "actions/ActionEase.h"

namespace tesmo
{

// Paces its inner action along the exponential-in curve, which ends at 0.999.
class EaseExponentialIn : public ActionEase
{
public:
    static EaseExponentialIn* create(ActionInterval* action);

    EaseExponentialIn* clone() const override;
    // EaseExponentialOut over the reversed inner action.
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseExponentialIn() = default;
};

} // namespace tesmo
