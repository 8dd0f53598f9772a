#pragma once

#include "actions/ActionEase.h"

namespace tesmo
{

// Paces its inner action along the quartic in-out curve.
class EaseQuarticActionInOut : public ActionEase
{
public:
    static EaseQuarticActionInOut* create(ActionInterval* action);

    EaseQuarticActionInOut* clone() const override;
    EaseQuarticActionInOut* reverse() const override;
    void update(float time) override;

protected:
    EaseQuarticActionInOut() = default;
};

} // namespace tesmo
