#pragma once

#include "actions/EaseBounce.h"

namespace tesmo
{

// Paces its inner action along the bounce in-out curve.
class EaseBounceInOut : public EaseBounce
{
public:
    static EaseBounceInOut* create(ActionInterval* action);

    EaseBounceInOut* clone() const override;
    EaseBounceInOut* reverse() const override;
    void update(float time) override;

protected:
    EaseBounceInOut() = default;
};

} // namespace tesmo
