#pragma once

#include "actions/ActionInterval.h"
#include "core/math/Vec2.h"

namespace tesmo
{

class PointArray;

// Moves its target along a cardinal spline through absolute control points; tension sets how
// tightly the path bends (0.5 is Catmull-Rom). Moves other actions make meanwhile are kept on
// top of the path. Without points it moves nothing; with one it holds the target there.
class CardinalSplineTo : public ActionInterval
{
public:
    // Uninitialised: no points, duration 0.
    CardinalSplineTo() = default;
    ~CardinalSplineTo() override;

    static CardinalSplineTo* create(float duration, PointArray* points, float tension);
    // Holds the points (null for none); always true.
    bool initWithDuration(float duration, PointArray* points, float tension);

    // A copy over a copy of the points.
    CardinalSplineTo* clone() const override;
    // The same spline over the points in reverse order.
    CardinalSplineTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

    // Places the target at the position and remembers it.
    virtual void updatePosition(Vec2& newPosition);

    PointArray* getPoints() { return _points; }

protected:
    // The segment index for the time, within the int range; a time that is no number is 0.
    int segmentAt(float time) const;

    PointArray* _points = nullptr;
    float _deltaT = 0.0f;
    float _tension = 0.0f;
    Vec2 _previousPosition;
    Vec2 _accumulatedDiff;
};

} // namespace tesmo
