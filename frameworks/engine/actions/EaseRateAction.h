#pragma once

#include "actions/ActionEase.h"

namespace tesmo
{

// The common base of the power eases: the rate is the exponent of their curve.
class EaseRateAction : public ActionEase
{
public:
    void setRate(float rate) { _rate = rate; }
    float getRate() const { return _rate; }

protected:
    EaseRateAction() = default;

    float _rate = 0.0f;
};

} // namespace tesmo
