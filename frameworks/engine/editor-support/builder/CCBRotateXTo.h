#pragma once

#include "actions/ActionInterval.h"

namespace builder
{

// Turns the X rotation skew linearly to an absolute angle, the long way when that is the difference: a
// document's rotations are raw angles, not headings.
class CCBRotateXTo : public tesmo::ActionInterval
{
public:
    static CCBRotateXTo* create(float duration, float angle);

    ~CCBRotateXTo() override = default;
    CCBRotateXTo* clone() const override;
    // Null: the destination is absolute.
    CCBRotateXTo* reverse() const override;
    void startWithTarget(tesmo::Node* target) override;
    void update(float time) override;

protected:
    CCBRotateXTo() = default;

private:
    float _startAngle = 0.0f;
    float _destinationAngle = 0.0f;
    float _difference = 0.0f;
};

} // namespace builder
