#pragma once

#include "actions/EaseElastic.h"

namespace tesmo
{

// Paces its inner action along the elastic-in curve, which swings below 0 first.
class EaseElasticIn : public EaseElastic
{
public:
    static EaseElasticIn* create(ActionInterval* action);
    static EaseElasticIn* create(ActionInterval* action, float period);

    EaseElasticIn* clone() const override;
    // EaseElasticOut with the same period, over the reversed inner action.
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseElasticIn() = default;
};

} // namespace tesmo
