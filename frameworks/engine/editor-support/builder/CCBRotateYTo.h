#pragma once

#include "actions/ActionInterval.h"

namespace builder
{

// Turns the Y rotation skew linearly to an absolute angle, the long way when that is the difference: a
// document's rotations are raw angles, not headings.
class CCBRotateYTo : public tesmo::ActionInterval
{
public:
    static CCBRotateYTo* create(float duration, float angle);

    ~CCBRotateYTo() override = default;
    CCBRotateYTo* clone() const override;
    // Null: the destination is absolute.
    CCBRotateYTo* reverse() const override;
    void startWithTarget(tesmo::Node* target) override;
    void update(float time) override;

protected:
    CCBRotateYTo() = default;

private:
    float _startAngle = 0.0f;
    float _destinationAngle = 0.0f;
    float _difference = 0.0f;
};

} // namespace builder
