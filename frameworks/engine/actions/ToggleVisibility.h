#pragma once

#include "actions/ActionInstant.h"

namespace tesmo
{

// Shows its target when hidden and hides it when shown.
class ToggleVisibility : public ActionInstant
{
public:
    static ToggleVisibility* create();

    ToggleVisibility* clone() const override;
    ActionInstant* reverse() const override;
    void update(float time) override;

protected:
    ToggleVisibility() = default;
};

} // namespace tesmo
