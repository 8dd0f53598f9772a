#pragma once

#include "actions/ActionEase.h"

namespace tesmo
{

// Paces its inner action along the cubic-in curve.
class EaseCubicActionIn : public ActionEase
{
public:
    static EaseCubicActionIn* create(ActionInterval* action);

    EaseCubicActionIn* clone() const override;
    // Keeps its own class: reversed scripts rely on the same curve.
    EaseCubicActionIn* reverse() const override;
    void update(float time) override;

protected:
    EaseCubicActionIn() = default;
};

} // namespace tesmo
