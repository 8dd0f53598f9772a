/*
 * Tolerant comparison of two sizes, where both dimensions must pass the check.
 */
#include "core/math/Size.h"

#include "core/math/MathConstants.h"

#include <cmath>

namespace tesmo
{

bool Size::equals(const Size& s) const
{
    return std::fabs(width - s.width) < kFloatEpsilon && std::fabs(height - s.height) < kFloatEpsilon;
}

} // namespace tesmo
