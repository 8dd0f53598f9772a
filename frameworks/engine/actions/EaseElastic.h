#pragma once

#include "actions/ActionEase.h"

namespace tesmo
{

// The common base of the elastic eases: the period of their oscillation.
class EaseElastic : public ActionEase
{
public:
    // Kept as given; the curves take a period of 0 as their default.
    void setPeriod(float period) { _period = period; }
    float getPeriod() const { return _period; }

protected:
    EaseElastic() = default;

    float _period = 0.3f;
};

} // namespace tesmo
