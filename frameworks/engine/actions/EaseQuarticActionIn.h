#pragma once

#include "actions/ActionEase.h"

namespace tesmo
{

// Paces its inner action along the quartic-in curve.
class EaseQuarticActionIn : public ActionEase
{
public:
    static EaseQuarticActionIn* create(ActionInterval* action);

    EaseQuarticActionIn* clone() const override;
    // Keeps its own class: reversed scripts rely on the same curve.
    EaseQuarticActionIn* reverse() const override;
    void update(float time) override;

protected:
    EaseQuarticActionIn() = default;
};

} // namespace tesmo
