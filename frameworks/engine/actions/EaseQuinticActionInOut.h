#pragma once

#include "actions/ActionEase.h"

namespace tesmo
{

// Paces its inner action along the quintic in-out curve.
class EaseQuinticActionInOut : public ActionEase
{
public:
    static EaseQuinticActionInOut* create(ActionInterval* action);

    EaseQuinticActionInOut* clone() const override;
    EaseQuinticActionInOut* reverse() const override;
    void update(float time) override;

protected:
    EaseQuinticActionInOut() = default;
};

} // namespace tesmo
