/*
 * Tolerant comparison of two rectangles, combining the origins' own tolerant check with one for
 * each dimension.
 */
#include "core/math/Rect.h"

#include "core/math/MathConstants.h"

#include <cmath>

namespace tesmo
{

bool Rect::equals(const Rect& r) const
{
    return origin.equals(r.origin) && std::fabs(size.width - r.size.width) < kFloatEpsilon &&
           std::fabs(size.height - r.size.height) < kFloatEpsilon;
}

} // namespace tesmo
