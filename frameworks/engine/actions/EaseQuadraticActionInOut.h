#pragma once

#include "actions/ActionEase.h"

namespace tesmo
{

// Paces its inner action along the quadratic in-out curve.
class EaseQuadraticActionInOut : public ActionEase
{
public:
    static EaseQuadraticActionInOut* create(ActionInterval* action);

    EaseQuadraticActionInOut* clone() const override;
    EaseQuadraticActionInOut* reverse() const override;
    void update(float time) override;

protected:
    EaseQuadraticActionInOut() = default;
};

} // namespace tesmo
