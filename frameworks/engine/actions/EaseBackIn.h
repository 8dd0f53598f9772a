#pragma once

#include "actions/ActionEase.h"

namespace tesmo
{

// Paces its inner action along the back-in curve, which first dips below 0.
class EaseBackIn : public ActionEase
{
public:
    static EaseBackIn* create(ActionInterval* action);

    EaseBackIn* clone() const override;
    // EaseBackOut over the reversed inner action.
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseBackIn() = default;
};

} // namespace tesmo
