#pragma once

#include "actions/EaseElastic.h"

namespace tesmo
{

// Paces its inner action along the elastic in-out curve.
class EaseElasticInOut : public EaseElastic
{
public:
    static EaseElasticInOut* create(ActionInterval* action);
    static EaseElasticInOut* create(ActionInterval* action, float period);

    EaseElasticInOut* clone() const override;
    EaseElasticInOut* reverse() const override;
    void update(float time) override;

protected:
    EaseElasticInOut() = default;
};

} // namespace tesmo
