#pragma once

#include "actions/EaseBounce.h"

namespace tesmo
{

// Paces its inner action along the bounce-out curve.
class EaseBounceOut : public EaseBounce
{
public:
    static EaseBounceOut* create(ActionInterval* action);

    EaseBounceOut* clone() const override;
    // EaseBounceIn over the reversed inner action.
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseBounceOut() = default;
};

} // namespace tesmo
