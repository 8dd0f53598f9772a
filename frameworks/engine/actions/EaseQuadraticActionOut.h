#pragma once

#include "actions/ActionEase.h"

namespace tesmo
{

// Paces its inner action along the quadratic-out curve.
class EaseQuadraticActionOut : public ActionEase
{
public:
    static EaseQuadraticActionOut* create(ActionInterval* action);

    EaseQuadraticActionOut* clone() const override;
    // Keeps its own class: reversed scripts rely on the same curve.
    EaseQuadraticActionOut* reverse() const override;
    void update(float time) override;

protected:
    EaseQuadraticActionOut() = default;
};

} // namespace tesmo
