#pragma once

#include "actions/ActionEase.h"

namespace tesmo
{

// Paces its inner action along the exponential-out curve.
class EaseExponentialOut : public ActionEase
{
public:
    static EaseExponentialOut* create(ActionInterval* action);

    EaseExponentialOut* clone() const override;
    // EaseExponentialIn over the reversed inner action.
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseExponentialOut() = default;
};

} // namespace tesmo
