#pragma once

#include "actions/ActionEase.h"

namespace tesmo
{

// Paces its inner action along the exponential in-out curve.
class EaseExponentialInOut : public ActionEase
{
public:
    static EaseExponentialInOut* create(ActionInterval* action);

    EaseExponentialInOut* clone() const override;
    EaseExponentialInOut* reverse() const override;
    void update(float time) override;

protected:
    EaseExponentialInOut() = default;
};

} // namespace tesmo
