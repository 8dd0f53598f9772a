/*
 * Scales a 3D vector to unit length, leaving it unchanged when its squared length underflows to
 * zero.
 */
#include "core/math/Vec3.h"

#include "core/math/MathConstants.h"

namespace tesmo
{

void Vec3::normalize()
{
    float n = x * x + y * y + z * z;
    if (n == 1.0f)
        return;
    n = std::sqrt(n);
    if (n < kMathTolerance)
        return;
    n = 1.0f / n;
    x *= n;
    y *= n;
    z *= n;
}

} // namespace tesmo
