#pragma once

#include "core/math/Mat4.h"
#include "core/math/Size.h"
#include "core/math/Vec2.h"

namespace tesmo
{

// Between the view (design points, origin at the top left) and the scene's z = 0 plane, through
// the scene-to-clip matrix. Computed in double: a perspective matrix inverted in single precision
// strays past a hundredth of a point at the edges of a large window.

// The scene point under a view point: the clip point at the depth of the scene's origin, taken
// back through the matrix. A matrix without an inverse is applied as it is.
Vec2 sceneFromView(const Mat4& sceneToClip, const Vec2& viewPoint, const Size& design);

// The view point a scene point at z = 0 is drawn on.
Vec2 viewFromScene(const Mat4& sceneToClip, const Vec2& scenePoint, const Size& design);

} // namespace tesmo
