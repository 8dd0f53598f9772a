#pragma once

#include "actions/ActionEase.h"

namespace tesmo
{

// Paces its inner action along the back in-out curve.
class EaseBackInOut : public ActionEase
{
public:
    static EaseBackInOut* create(ActionInterval* action);

    EaseBackInOut* clone() const override;
    EaseBackInOut* reverse() const override;
    void update(float time) override;

protected:
    EaseBackInOut() = default;
};

} // namespace tesmo
