#pragma once

#include "core/math/Vec2.h"

namespace tesmo
{

// The point at t (0..1) of the cardinal spline segment from p1 to p2, whose outer neighbours
// are p0 and p3. Gives p1 at t 0 and p2 at t 1 for any tension; tension 0.5 is Catmull-Rom.
Vec2 ccCardinalSplineAt(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, float tension,
                        float t);

} // namespace tesmo
