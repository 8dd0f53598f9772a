#pragma once

#include "core/math/Vec2.h"

namespace tesmo
{

// Widens the polyline `points` into a triangle strip of two vertices per point, `stroke` wide.
// `vertices` holds two entries per point. Only points offset .. offset + count - 1 are computed, so a
// growing line can add just its new points; the strip is untwisted from the point before them on.
void ccVertexLineToPolygon(const Vec2* points, float stroke, Vec2* vertices, unsigned int offset,
                           unsigned int count);

// Where the line C-D crosses the line A-B, as the parameter along A-B (0 at A, 1 at B) written to
// `t`. False for degenerate or parallel lines.
bool ccVertexLineIntersect(float Ax, float Ay, float Bx, float By, float Cx, float Cy, float Dx, float Dy,
                           float* t);

} // namespace tesmo
