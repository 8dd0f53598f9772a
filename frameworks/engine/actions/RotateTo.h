#pragma once

#include "actions/ActionInterval.h"

namespace tesmo
{

// Turns its target to an angle the short way round, from its angle reduced modulo 360.
class RotateTo : public ActionInterval
{
public:
    static RotateTo* create(float duration, float angle);
    static RotateTo* create(float duration, float angleX, float angleY);

    RotateTo* clone() const override;
    // Null: the destination is absolute.
    RotateTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    RotateTo() = default;

private:
    float _destinationX = 0.0f;
    float _destinationY = 0.0f;
    float _startX = 0.0f;
    float _startY = 0.0f;
    float _differenceX = 0.0f;
    float _differenceY = 0.0f;
};

} // namespace tesmo
