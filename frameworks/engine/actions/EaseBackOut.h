#pragma once

#include "actions/ActionEase.h"

namespace tesmo
{

// Paces its inner action along the back-out curve, which overshoots 1 before settling.
class EaseBackOut : public ActionEase
{
public:
    static EaseBackOut* create(ActionInterval* action);

    EaseBackOut* clone() const override;
    // EaseBackIn over the reversed inner action.
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseBackOut() = default;
};

} // namespace tesmo
