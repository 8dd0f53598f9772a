#pragma once

#include "actions/ActionEase.h"
#include "actions/ActionParameter.h"

namespace tesmo
{

// The common base of the power eases: the rate is the exponent of their curve.
class EaseRateAction : public ActionEase
{
public:
    // A rate outside ActionParameter's is refused with a log line, the rate kept.
    void setRate(float rate)
    {
        if (ActionParameter::acceptRate(rate, "EaseRateAction::setRate"))
            _rate = rate;
    }
    float getRate() const { return _rate; }

protected:
    EaseRateAction() = default;

    // A straight line until a rate is given.
    float _rate = 1.0f;
};

} // namespace tesmo
