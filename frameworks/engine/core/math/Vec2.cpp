/*
 * Single-precision unit scaling, rotation about a pivot and line intersection for the 2D vector.
 */
#include "core/math/Vec2.h"

#include "core/math/MathConstants.h"

namespace tesmo
{

void Vec2::normalize()
{
    float n = x * x + y * y;
    if (n == 1.0f)
        return;
    n = std::sqrt(n);
    // Squares of components near 1e-30 underflow to 0, so such a vector returns here instead of
    // dividing by zero.
    if (n < kMathTolerance)
        return;
    n = 1.0f / n;
    x *= n;
    y *= n;
}

Vec2 Vec2::rotateByAngle(const Vec2& pivot, float angle) const
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float dx = x - pivot.x;
    const float dy = y - pivot.y;
    return {pivot.x + c * dx - s * dy, pivot.y + s * dx + c * dy};
}

bool Vec2::isLineIntersect(const Vec2& A, const Vec2& B, const Vec2& C, const Vec2& D, float* s, float* t)
{
    if ((A.x == B.x && A.y == B.y) || (C.x == D.x && C.y == D.y))
        return false;

    // Cross product of both directions: A(0,0), B(2,0), C(1,-1), D(1,1) give 4, then s = 2/4 and t
    // = 2/4.
    const float denominator = (B.x - A.x) * (D.y - C.y) - (D.x - C.x) * (B.y - A.y);
    if (denominator == 0.0f)
        return false;

    if (s)
        *s = ((D.x - C.x) * (A.y - C.y) - (D.y - C.y) * (A.x - C.x)) / denominator;
    if (t)
        *t = ((B.x - A.x) * (A.y - C.y) - (B.y - A.y) * (A.x - C.x)) / denominator;
    return true;
}

} // namespace tesmo
