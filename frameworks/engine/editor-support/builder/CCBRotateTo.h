#pragma once

#include "actions/ActionInterval.h"

namespace builder
{

// Turns the plain rotation linearly to an absolute angle, the long way when that is the difference: a
// document's rotations are raw angles, not headings.
class CCBRotateTo : public tesmo::ActionInterval
{
public:
    static CCBRotateTo* create(float duration, float angle);

    ~CCBRotateTo() override = default;
    CCBRotateTo* clone() const override;
    // Null: the destination is absolute.
    CCBRotateTo* reverse() const override;
    void startWithTarget(tesmo::Node* target) override;
    void update(float time) override;

protected:
    CCBRotateTo() = default;

private:
    float _startAngle = 0.0f;
    float _destinationAngle = 0.0f;
    float _difference = 0.0f;
};

} // namespace builder
