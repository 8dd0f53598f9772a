#pragma once

#include "actions/ActionEase.h"

namespace tesmo
{

// Paces its inner action along the cubic in-out curve.
class EaseCubicActionInOut : public ActionEase
{
public:
    static EaseCubicActionInOut* create(ActionInterval* action);

    EaseCubicActionInOut* clone() const override;
    EaseCubicActionInOut* reverse() const override;
    void update(float time) override;

protected:
    EaseCubicActionInOut() = default;
};

} // namespace tesmo
