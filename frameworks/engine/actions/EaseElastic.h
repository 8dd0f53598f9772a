#pragma once

#include "actions/ActionEase.h"
#include "actions/ActionParameter.h"

namespace tesmo
{

// The common base of the elastic eases: the period of their oscillation.
class EaseElastic : public ActionEase
{
public:
    // The curves take a period of 0 as their default; one outside ActionParameter's is refused
    // with a log line, the period kept.
    void setPeriod(float period)
    {
        if (ActionParameter::acceptPeriod(period, "EaseElastic::setPeriod"))
            _period = period;
    }
    float getPeriod() const { return _period; }

protected:
    EaseElastic() = default;

    float _period = 0.3f;
};

} // namespace tesmo
