#pragma once

#include "actions/ActionEase.h"

namespace tesmo
{

// Paces its inner action along the sine-out curve.
class EaseSineOut : public ActionEase
{
public:
    static EaseSineOut* create(ActionInterval* action);

    EaseSineOut* clone() const override;
    // EaseSineIn over the reversed inner action.
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseSineOut() = default;
};

} // namespace tesmo
