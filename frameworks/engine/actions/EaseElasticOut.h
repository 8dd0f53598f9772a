#pragma once

#include "actions/EaseElastic.h"

namespace tesmo
{

// Paces its inner action along the elastic-out curve, which swings past 1 before settling.
class EaseElasticOut : public EaseElastic
{
public:
    static EaseElasticOut* create(ActionInterval* action);
    static EaseElasticOut* create(ActionInterval* action, float period);

    EaseElasticOut* clone() const override;
    // EaseElasticIn with the same period, over the reversed inner action.
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseElasticOut() = default;
};

} // namespace tesmo
