#pragma once

#include "actions/ActionEase.h"

namespace tesmo
{

// Paces its inner action along the circular in-out curve.
class EaseCircleActionInOut : public ActionEase
{
public:
    static EaseCircleActionInOut* create(ActionInterval* action);

    EaseCircleActionInOut* clone() const override;
    EaseCircleActionInOut* reverse() const override;
    void update(float time) override;

protected:
    EaseCircleActionInOut() = default;
};

} // namespace tesmo
