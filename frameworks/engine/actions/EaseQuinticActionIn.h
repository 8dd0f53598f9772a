#pragma once

#include "actions/ActionEase.h"

namespace tesmo
{

// Paces its inner action along the quintic-in curve.
class EaseQuinticActionIn : public ActionEase
{
public:
    static EaseQuinticActionIn* create(ActionInterval* action);

    EaseQuinticActionIn* clone() const override;
    // Keeps its own class: reversed scripts rely on the same curve.
    EaseQuinticActionIn* reverse() const override;
    void update(float time) override;

protected:
    EaseQuinticActionIn() = default;
};

} // namespace tesmo
