#pragma once

#include "actions/EaseBounce.h"

namespace tesmo
{

// Paces its inner action along the bounce-in curve.
class EaseBounceIn : public EaseBounce
{
public:
    static EaseBounceIn* create(ActionInterval* action);

    EaseBounceIn* clone() const override;
    // EaseBounceOut over the reversed inner action.
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseBounceIn() = default;
};

} // namespace tesmo
