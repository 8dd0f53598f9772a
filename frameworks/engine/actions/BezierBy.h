#pragma once

#include "actions/ActionInterval.h"
#include "actions/FollowedPosition.h"
#include "core/math/Vec2.h"

namespace tesmo
{

// A cubic Bezier curve: where it ends and its two control points.
struct _ccBezierConfig
{
    Vec2 endPosition;
    Vec2 controlPoint_1;
    Vec2 controlPoint_2;
};
using ccBezierConfig = _ccBezierConfig;

// Moves its target along a cubic Bezier curve whose points are relative to the start.
class BezierBy : public ActionInterval
{
public:
    static BezierBy* create(float duration, const ccBezierConfig& config);

    BezierBy* clone() const override;
    BezierBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    BezierBy() = default;
    bool initWithDuration(float duration, const ccBezierConfig& config);

    ccBezierConfig _config;
    FollowedPosition _position;
};

} // namespace tesmo
