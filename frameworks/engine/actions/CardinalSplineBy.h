#pragma once

#include "actions/CardinalSplineTo.h"

namespace tesmo
{

// A cardinal spline whose control points are offsets from where the target stands at start.
class CardinalSplineBy : public CardinalSplineTo
{
public:
    CardinalSplineBy() = default;

    static CardinalSplineBy* create(float duration, PointArray* points, float tension);

    CardinalSplineBy* clone() const override;
    // The path turned around and kept relative: its first point is the origin of the reversed run.
    CardinalSplineBy* reverse() const override;
    void startWithTarget(Node* target) override;
    // Places the target at the position plus the start position.
    void updatePosition(Vec2& newPosition) override;

protected:
    // The points of the reversed path; null for none.
    PointArray* reversedRelativePoints() const;

    Vec2 _startPosition;
};

} // namespace tesmo
