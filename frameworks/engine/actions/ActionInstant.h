#pragma once

#include "actions/FiniteTimeAction.h"

namespace tesmo
{

// An action that does its whole work in its first step: update(1), then done.
class ActionInstant : public FiniteTimeAction
{
public:
    bool isDone() const override;
    void step(float dt) override;

    ActionInstant* clone() const override = 0;
    ActionInstant* reverse() const override = 0;

protected:
    ActionInstant() = default;
};

} // namespace tesmo
