#pragma once

#include "actions/FiniteTimeAction.h"

namespace tesmo
{

// Does nothing and is always done: the second place of a Sequence or Spawn made of a
// single action.
class ExtraAction : public FiniteTimeAction
{
public:
    static ExtraAction* create();

    ExtraAction* clone() const override;
    ExtraAction* reverse() const override;
    void update(float time) override;
    void step(float dt) override;

protected:
    ExtraAction() = default;
};

} // namespace tesmo
