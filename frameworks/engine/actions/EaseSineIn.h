#pragma once

#include "actions/ActionEase.h"

namespace tesmo
{

// Paces its inner action along the sine-in curve.
class EaseSineIn : public ActionEase
{
public:
    static EaseSineIn* create(ActionInterval* action);

    EaseSineIn* clone() const override;
    // EaseSineOut over the reversed inner action.
    ActionEase* reverse() const override;
    void update(float time) override;

protected:
    EaseSineIn() = default;
};

} // namespace tesmo
