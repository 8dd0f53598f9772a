#pragma once

#include "actions/ActionInterval.h"
#include "actions/FollowedPosition.h"
#include "core/math/Vec2.h"

namespace tesmo
{

// Moves its target by an offset, adding to whatever else moves the node meanwhile.
class MoveBy : public ActionInterval
{
public:
    static MoveBy* create(float duration, const Vec2& deltaPosition);

    MoveBy* clone() const override;
    MoveBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    MoveBy() = default;
    bool initWithDuration(float duration, const Vec2& deltaPosition);

    Vec2 _positionDelta;
    FollowedPosition _position;
};

} // namespace tesmo
