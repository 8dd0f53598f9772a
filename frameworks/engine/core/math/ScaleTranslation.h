#pragma once

#include "core/math/Mat4.h"

namespace tesmo
{

// Most nodes only move and scale: their matrix is then a diagonal and a translation, and a product
// with it needs a quarter of the work of a general one.

// True when the matrix only scales along the axes and translates: zeros (of either sign) off its
// diagonal and translation, 1 in its corner.
bool isScaleTranslation(const Mat4& matrix);

// dst = m1·m2 for an m2 that isScaleTranslation accepts: the full product's values (Mat4::multiply),
// computed from m2's diagonal and translation only. dst may be m1 or m2.
void multiplyScaleTranslation(const Mat4& m1, const Mat4& m2, Mat4* dst);
// The same product for the m2 with that diagonal and translation, without m2 itself.
void multiplyScaleTranslation(const Mat4& m1, const Vec3& scale, const Vec3& translation, Mat4* dst);

} // namespace tesmo
