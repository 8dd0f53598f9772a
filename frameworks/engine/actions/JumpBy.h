#pragma once

#include "actions/ActionInterval.h"
#include "actions/FollowedPosition.h"
#include "core/math/Vec2.h"

namespace tesmo
{

// Moves its target by an offset in a number of parabolic jumps of a given height.
class JumpBy : public ActionInterval
{
public:
    // Null for a negative count of jumps.
    static JumpBy* create(float duration, const Vec2& position, float height, int jumps);

    JumpBy* clone() const override;
    JumpBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    JumpBy() = default;
    bool initWithDuration(float duration, const Vec2& position, float height, int jumps);

    Vec2 _delta;
    float _height = 0.0f;
    int _jumps = 0;
    FollowedPosition _position;
};

} // namespace tesmo
