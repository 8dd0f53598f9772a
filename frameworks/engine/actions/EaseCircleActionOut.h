#pragma once

#include "actions/ActionEase.h"

namespace tesmo
{

// Paces its inner action along the circular-out curve.
class EaseCircleActionOut : public ActionEase
{
public:
    static EaseCircleActionOut* create(ActionInterval* action);

    EaseCircleActionOut* clone() const override;
    // Keeps its own class: reversed scripts rely on the same curve.
    EaseCircleActionOut* reverse() const override;
    void update(float time) override;

protected:
    EaseCircleActionOut() = default;
};

} // namespace tesmo
