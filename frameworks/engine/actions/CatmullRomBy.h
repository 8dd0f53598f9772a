#pragma once

#include "actions/CardinalSplineBy.h"

namespace tesmo
{

// A Catmull-Rom spline (tension 0.5) through offsets from the target's start position.
class CatmullRomBy : public CardinalSplineBy
{
public:
    static CatmullRomBy* create(float duration, PointArray* points);
    bool initWithDuration(float duration, PointArray* points);

    CatmullRomBy* clone() const override;
    CatmullRomBy* reverse() const override;

protected:
    CatmullRomBy() = default;
};

} // namespace tesmo
