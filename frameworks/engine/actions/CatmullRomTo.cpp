/*
 * Fixes the tension of the absolute spline at 0.5 and leaves the motion to the base class. Missing
 * points stay null through clone and reverse, and such a spline moves nothing.
 */
#include "actions/CatmullRomTo.h"

#include "actions/PointArray.h"

namespace tesmo
{

CatmullRomTo* CatmullRomTo::create(float duration, PointArray* points)
{
    auto* spline = new CatmullRomTo();
    spline->initWithDuration(duration, points);
    spline->autorelease();
    return spline;
}

bool CatmullRomTo::initWithDuration(float duration, PointArray* points)
{
    return CardinalSplineTo::initWithDuration(duration, points, 0.5f);
}

CatmullRomTo* CatmullRomTo::clone() const
{
    return create(_duration, _points != nullptr ? _points->clone() : nullptr);
}

CatmullRomTo* CatmullRomTo::reverse() const
{
    return create(_duration, _points != nullptr ? _points->reverse() : nullptr);
}

} // namespace tesmo
