#include "core/math/Quaternion.h"

#include <cmath>

namespace tesmo
{

const Quaternion& Quaternion::identity()
{
    static const Quaternion value(0.0f, 0.0f, 0.0f, 1.0f);
    return value;
}

const Quaternion& Quaternion::zero()
{
    static const Quaternion value(0.0f, 0.0f, 0.0f, 0.0f);
    return value;
}

namespace
{

// Series for sin(angle·f)/sin(angle) in terms of s = f² and the half-angle estimate v.
float slerpSeries(float s, float v)
{
    const float r2 = 0.0000440917108f * v;
    float r = -0.00158730159f + (s - 16.0f) * r2;
    r = 0.0333333333f + r * (s - 9.0f) * v;
    r = -0.333333333f + r * (s - 4.0f) * v;
    return 1.0f + r * (s - 1.0f) * v;
}

} // namespace

void Quaternion::slerp(const Quaternion& q1, const Quaternion& q2, float t, Quaternion* dst)
{
    if (t == 0.0f || q1 == q2)
    {
        *dst = q1;
        return;
    }
    if (t == 1.0f)
    {
        *dst = q2;
        return;
    }

    const float cosTheta = q1.w * q2.w + q1.x * q2.x + q1.y * q2.y + q1.z * q2.z;
    float alpha = cosTheta >= 0.0f ? 1.0f : -1.0f;
    const float halfY = 1.0f + alpha * cosTheta;

    // Fold t about one half so that one series serves both ends.
    float f2b = t - 0.5f;
    float u = std::fabs(f2b);
    float f2a = u - f2b;
    f2b += u;
    u += u;
    float f1 = 1.0f - u;

    // One Newton step towards 1/sqrt(halfY) from a quadratic first guess.
    float h = 1.09f - (0.476537f - 0.0903321f * halfY) * halfY;
    h *= 1.5f - halfY * h * h;
    const float v = 1.0f - halfY * h;

    const float r1 = slerpSeries(f1 * f1, v);
    const float r2 = slerpSeries(u * u, v);

    f1 *= r1 * h;
    f2a *= r2;
    f2b *= r2;
    alpha *= f1 + f2a;
    const float beta = f1 + f2b;

    float w = alpha * q1.w + beta * q2.w;
    float x = alpha * q1.x + beta * q2.x;
    float y = alpha * q1.y + beta * q2.y;
    float z = alpha * q1.z + beta * q2.z;

    // First-order correction of the length towards 1.
    const float k = 1.5f - 0.5f * (w * w + x * x + y * y + z * z);
    dst->set(x * k, y * k, z * k, w * k);
}

} // namespace tesmo
