#pragma once

#include "actions/ActionEase.h"

namespace tesmo
{

// Paces its inner action along the quartic-out curve.
class EaseQuarticActionOut : public ActionEase
{
public:
    static EaseQuarticActionOut* create(ActionInterval* action);

    EaseQuarticActionOut* clone() const override;
    // Keeps its own class: reversed scripts rely on the same curve.
    EaseQuarticActionOut* reverse() const override;
    void update(float time) override;

protected:
    EaseQuarticActionOut() = default;
};

} // namespace tesmo
