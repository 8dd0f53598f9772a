#pragma once

#include "actions/ActionEase.h"

namespace tesmo
{

// Paces its inner action along the circular-in curve.
class EaseCircleActionIn : public ActionEase
{
public:
    static EaseCircleActionIn* create(ActionInterval* action);

    EaseCircleActionIn* clone() const override;
    // Keeps its own class: reversed scripts rely on the same curve.
    EaseCircleActionIn* reverse() const override;
    void update(float time) override;

protected:
    EaseCircleActionIn() = default;
};

} // namespace tesmo
