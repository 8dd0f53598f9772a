/*
 * Fixes the tension of the relative spline at 0.5 and leaves the motion to the base classes. clone
 * and reverse go through create, which sets the tension again, so they pass only duration and
 * points.
 */
#include "actions/CatmullRomBy.h"

#include "actions/PointArray.h"

namespace tesmo
{

CatmullRomBy* CatmullRomBy::create(float duration, PointArray* points)
{
    auto* spline = new CatmullRomBy();
    spline->initWithDuration(duration, points);
    spline->autorelease();
    return spline;
}

bool CatmullRomBy::initWithDuration(float duration, PointArray* points)
{
    return CardinalSplineTo::initWithDuration(duration, points, 0.5f);
}

CatmullRomBy* CatmullRomBy::clone() const
{
    return create(_duration, _points != nullptr ? _points->clone() : nullptr);
}

CatmullRomBy* CatmullRomBy::reverse() const
{
    return create(_duration, reversedRelativePoints());
}

} // namespace tesmo
