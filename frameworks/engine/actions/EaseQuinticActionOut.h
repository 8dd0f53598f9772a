#pragma once

#include "actions/ActionEase.h"

namespace tesmo
{

// Paces its inner action along the quintic-out curve.
class EaseQuinticActionOut : public ActionEase
{
public:
    static EaseQuinticActionOut* create(ActionInterval* action);

    EaseQuinticActionOut* clone() const override;
    // Keeps its own class: reversed scripts rely on the same curve.
    EaseQuinticActionOut* reverse() const override;
    void update(float time) override;

protected:
    EaseQuinticActionOut() = default;
};

} // namespace tesmo
