#pragma once

#include "actions/BezierBy.h"

namespace tesmo
{

// Moves its target along a cubic Bezier curve given in absolute positions; the relative
// curve is taken afresh at every start. No reverse.
class BezierTo : public BezierBy
{
public:
    static BezierTo* create(float duration, const ccBezierConfig& config);

    BezierTo* clone() const override;
    BezierTo* reverse() const override;
    void startWithTarget(Node* target) override;

protected:
    BezierTo() = default;

private:
    ccBezierConfig _toConfig;
};

} // namespace tesmo
