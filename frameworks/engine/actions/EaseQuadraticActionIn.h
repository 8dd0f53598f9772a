#pragma once

#include "actions/ActionEase.h"

namespace tesmo
{

// Paces its inner action along the quadratic-in curve.
class EaseQuadraticActionIn : public ActionEase
{
public:
    static EaseQuadraticActionIn* create(ActionInterval* action);

    EaseQuadraticActionIn* clone() const override;
    // Keeps its own class: reversed scripts rely on the same curve.
    EaseQuadraticActionIn* reverse() const override;
    void update(float time) override;

protected:
    EaseQuadraticActionIn() = default;
};

} // namespace tesmo
