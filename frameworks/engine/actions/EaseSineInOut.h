#pragma once

#include "actions/ActionEase.h"

namespace tesmo
{

// Paces its inner action along the sine in-out curve.
class EaseSineInOut : public ActionEase
{
public:
    static EaseSineInOut* create(ActionInterval* action);

    EaseSineInOut* clone() const override;
    EaseSineInOut* reverse() const override;
    void update(float time) override;

protected:
    EaseSineInOut() = default;
};

} // namespace tesmo
