#pragma once

#include "actions/ActionEase.h"

namespace tesmo
{

// Paces its inner action along the cubic-out curve.
class EaseCubicActionOut : public ActionEase
{
public:
    static EaseCubicActionOut* create(ActionInterval* action);

    EaseCubicActionOut* clone() const override;
    // Keeps its own class: reversed scripts rely on the same curve.
    EaseCubicActionOut* reverse() const override;
    void update(float time) override;

protected:
    EaseCubicActionOut() = default;
};

} // namespace tesmo
