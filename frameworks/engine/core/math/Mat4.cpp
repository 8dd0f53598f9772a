#include "core/math/Mat4.h"

#include "core/math/Float4.h"
#include "core/math/MathConstants.h"
#include "core/math/Quaternion.h"
#include "core/math/ScaleTranslation.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace tesmo
{

namespace
{

struct Columns
{
    Float4 c[4];
};

Columns loadColumns(const Mat4& matrix)
{
    static_assert(sizeof(Columns) == sizeof(matrix.m));
    Columns columns;
    std::memcpy(&columns, matrix.m, sizeof(columns));
    return columns;
}

void storeColumns(const Columns& columns, Mat4* dst)
{
    std::memcpy(dst->m, &columns, sizeof(columns));
}

Int4 bitsOf(Float4 value)
{
    Int4 bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

} // namespace

bool isScaleTranslation(const Mat4& matrix)
{
    // Every element that must be zero keeps its bits but the sign; the corner is compared with 1's
    // bits. The matrix qualifies when nothing is left.
    constexpr int32_t kMagnitude = 0x7fffffff;
    constexpr Int4 kOffDiagonal0{0, kMagnitude, kMagnitude, kMagnitude};
    constexpr Int4 kOffDiagonal1{kMagnitude, 0, kMagnitude, kMagnitude};
    constexpr Int4 kOffDiagonal2{kMagnitude, kMagnitude, 0, kMagnitude};
    constexpr Int4 kCorner{0, 0, 0, -1};
    constexpr Int4 kOneInCorner{0, 0, 0, 0x3f800000};
    const Columns m = loadColumns(matrix);
    const Int4 left = (bitsOf(m.c[0]) & kOffDiagonal0) | (bitsOf(m.c[1]) & kOffDiagonal1) |
                      (bitsOf(m.c[2]) & kOffDiagonal2) | ((bitsOf(m.c[3]) ^ kOneInCorner) & kCorner);
    uint64_t halves[2];
    std::memcpy(halves, &left, sizeof(halves));
    return (halves[0] | halves[1]) == 0;
}

void multiplyScaleTranslation(const Mat4& m1, const Vec3& scale, const Vec3& translation, Mat4* dst)
{
    // The zeros of m2 drop out of the full product: its first three columns are m1's scaled, the
    // last is m1 applied to the translation, summed in the full product's order.
    const Columns a = loadColumns(m1);
    Columns r;
    r.c[0] = a.c[0] * scale.x;
    r.c[1] = a.c[1] * scale.y;
    r.c[2] = a.c[2] * scale.z;
    r.c[3] = a.c[0] * translation.x + a.c[1] * translation.y + a.c[2] * translation.z + a.c[3];
    storeColumns(r, dst);
}

void multiplyScaleTranslation(const Mat4& m1, const Mat4& m2, Mat4* dst)
{
    const float* b = m2.m;
    multiplyScaleTranslation(m1, Vec3(b[0], b[5], b[10]), Vec3(b[12], b[13], b[14]), dst);
}

void Mat4::set(const float* array)
{
    std::memcpy(m, array, sizeof(m));
}

bool Mat4::operator==(const Mat4& mat) const
{
    for (int i = 0; i < 16; ++i)
    {
        if (m[i] != mat.m[i])
            return false;
    }
    return true;
}

void Mat4::createLookAt(const Vec3& eye, const Vec3& target, const Vec3& up, Mat4* dst)
{
    const Vec3 upAxis = up.getNormalized();
    const Vec3 zAxis = (eye - target).getNormalized();
    Vec3 xAxis;
    Vec3::cross(upAxis, zAxis, &xAxis);
    xAxis.normalize();
    Vec3 yAxis;
    Vec3::cross(zAxis, xAxis, &yAxis);
    yAxis.normalize();

    float* d = dst->m;
    d[0] = xAxis.x;
    d[1] = yAxis.x;
    d[2] = zAxis.x;
    d[3] = 0.0f;
    d[4] = xAxis.y;
    d[5] = yAxis.y;
    d[6] = zAxis.y;
    d[7] = 0.0f;
    d[8] = xAxis.z;
    d[9] = yAxis.z;
    d[10] = zAxis.z;
    d[11] = 0.0f;
    d[12] = -xAxis.dot(eye);
    d[13] = -yAxis.dot(eye);
    d[14] = -zAxis.dot(eye);
    d[15] = 1.0f;
}

void Mat4::createLookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ,
                        float upX, float upY, float upZ, Mat4* dst)
{
    createLookAt(Vec3(eyeX, eyeY, eyeZ), Vec3(targetX, targetY, targetZ), Vec3(upX, upY, upZ), dst);
}

void Mat4::createPerspective(float fieldOfViewDegrees, float aspectRatio, float zNear, float zFar, Mat4* dst)
{
    const float theta = fieldOfViewDegrees * 0.017453292f * 0.5f;
    // Near a multiple of a right angle the tangent is zero or undefined; the remainder can land just
    // below the multiple as well as just above it.
    const float remainder = std::fabs(std::fmod(theta, kPiOver2));
    if (remainder < 1e-6f || kPiOver2 - remainder < 1e-6f)
        return;

    const float f = 1.0f / std::tan(theta);
    const float k = 1.0f / (zFar - zNear);

    std::memset(dst->m, 0, sizeof(dst->m));
    dst->m[0] = f / aspectRatio;
    dst->m[5] = f;
    dst->m[10] = -(zNear + zFar) * k;
    dst->m[11] = -1.0f;
    dst->m[14] = -2.0f * zNear * zFar * k;
}

void Mat4::createOrthographicOffCenter(float left, float right, float bottom, float top, float zNear,
                                       float zFar, Mat4* dst)
{
    std::memset(dst->m, 0, sizeof(dst->m));
    dst->m[0] = 2.0f / (right - left);
    dst->m[5] = 2.0f / (top - bottom);
    dst->m[10] = 2.0f / (zNear - zFar);
    dst->m[12] = (left + right) / (left - right);
    dst->m[13] = (top + bottom) / (bottom - top);
    dst->m[14] = (zNear + zFar) / (zNear - zFar);
    dst->m[15] = 1.0f;
}

void Mat4::createRotation(const Quaternion& q, Mat4* dst)
{
    const float x2 = q.x + q.x;
    const float y2 = q.y + q.y;
    const float z2 = q.z + q.z;
    const float xx2 = q.x * x2;
    const float yy2 = q.y * y2;
    const float zz2 = q.z * z2;
    const float xy2 = q.x * y2;
    const float xz2 = q.x * z2;
    const float yz2 = q.y * z2;
    const float wx2 = q.w * x2;
    const float wy2 = q.w * y2;
    const float wz2 = q.w * z2;

    float* d = dst->m;
    d[0] = 1.0f - yy2 - zz2;
    d[1] = xy2 + wz2;
    d[2] = xz2 - wy2;
    d[3] = 0.0f;
    d[4] = xy2 - wz2;
    d[5] = 1.0f - xx2 - zz2;
    d[6] = yz2 + wx2;
    d[7] = 0.0f;
    d[8] = xz2 + wy2;
    d[9] = yz2 - wx2;
    d[10] = 1.0f - xx2 - yy2;
    d[11] = 0.0f;
    d[12] = 0.0f;
    d[13] = 0.0f;
    d[14] = 0.0f;
    d[15] = 1.0f;
}

void Mat4::createRotationX(float angle, Mat4* dst)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    *dst = IDENTITY;
    dst->m[5] = c;
    dst->m[6] = s;
    dst->m[9] = -s;
    dst->m[10] = c;
}

void Mat4::createRotationY(float angle, Mat4* dst)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    *dst = IDENTITY;
    dst->m[0] = c;
    dst->m[2] = -s;
    dst->m[8] = s;
    dst->m[10] = c;
}

void Mat4::createTranslation(const Vec3& translation, Mat4* dst)
{
    createTranslation(translation.x, translation.y, translation.z, dst);
}

void Mat4::createTranslation(float x, float y, float z, Mat4* dst)
{
    *dst = IDENTITY;
    dst->m[12] = x;
    dst->m[13] = y;
    dst->m[14] = z;
}

bool Mat4::inverse()
{
    // Read in memory order this is the transpose; the inverse of the transpose is the transposed
    // inverse, so writing back in memory order gives the inverse itself.
    const float* a = m;

    // 2x2 determinants of the upper half (columns 0 and 1) and the lower half (columns 2 and 3).
    const float s0 = a[0] * a[5] - a[4] * a[1];
    const float s1 = a[0] * a[6] - a[4] * a[2];
    const float s2 = a[0] * a[7] - a[4] * a[3];
    const float s3 = a[1] * a[6] - a[5] * a[2];
    const float s4 = a[1] * a[7] - a[5] * a[3];
    const float s5 = a[2] * a[7] - a[6] * a[3];

    const float c5 = a[10] * a[15] - a[14] * a[11];
    const float c4 = a[9] * a[15] - a[13] * a[11];
    const float c3 = a[9] * a[14] - a[13] * a[10];
    const float c2 = a[8] * a[15] - a[12] * a[11];
    const float c1 = a[8] * a[14] - a[12] * a[10];
    const float c0 = a[8] * a[13] - a[12] * a[9];

    const float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    if (std::fabs(det) <= kMathTolerance)
        return false;

    const float k = 1.0f / det;
    float r[16];
    r[0] = (a[5] * c5 - a[6] * c4 + a[7] * c3) * k;
    r[1] = (-a[1] * c5 + a[2] * c4 - a[3] * c3) * k;
    r[2] = (a[13] * s5 - a[14] * s4 + a[15] * s3) * k;
    r[3] = (-a[9] * s5 + a[10] * s4 - a[11] * s3) * k;
    r[4] = (-a[4] * c5 + a[6] * c2 - a[7] * c1) * k;
    r[5] = (a[0] * c5 - a[2] * c2 + a[3] * c1) * k;
    r[6] = (-a[12] * s5 + a[14] * s2 - a[15] * s1) * k;
    r[7] = (a[8] * s5 - a[10] * s2 + a[11] * s1) * k;
    r[8] = (a[4] * c4 - a[5] * c2 + a[7] * c0) * k;
    r[9] = (-a[0] * c4 + a[1] * c2 - a[3] * c0) * k;
    r[10] = (a[12] * s4 - a[13] * s2 + a[15] * s0) * k;
    r[11] = (-a[8] * s4 + a[9] * s2 - a[11] * s0) * k;
    r[12] = (-a[4] * c3 + a[5] * c1 - a[6] * c0) * k;
    r[13] = (a[0] * c3 - a[1] * c1 + a[2] * c0) * k;
    r[14] = (-a[12] * s3 + a[13] * s1 - a[14] * s0) * k;
    r[15] = (a[8] * s3 - a[9] * s1 + a[10] * s0) * k;
    set(r);
    return true;
}

bool Mat4::decompose(Vec3* scale, Quaternion* rotation, Vec3* translation) const
{
    if (translation)
        translation->set(m[12], m[13], m[14]);
    if (!scale && !rotation)
        return true;

    Vec3 xAxis(m[0], m[1], m[2]);
    Vec3 yAxis(m[4], m[5], m[6]);
    Vec3 zAxis(m[8], m[9], m[10]);
    Vec3 cross;
    Vec3::cross(xAxis, yAxis, &cross);
    const float mirror = cross.dot(zAxis) < 0.0f ? -1.0f : 1.0f;
    const Vec3 s(xAxis.length(), yAxis.length(), zAxis.length() * mirror);
    if (scale)
        *scale = s;
    if (!rotation)
        return true;
    if (std::fabs(s.x) < kMathTolerance || std::fabs(s.y) < kMathTolerance || std::fabs(s.z) < kMathTolerance)
        return false;

    xAxis.scale(1.0f / s.x);
    yAxis.scale(1.0f / s.y);
    zAxis.scale(1.0f / s.z);

    // The largest of w, x, y and z is found from the diagonal and divides the others, which keeps
    // the square root well away from zero.
    const float trace = xAxis.x + yAxis.y + zAxis.z;
    if (trace > 0.0f)
    {
        const float r = std::sqrt(trace + 1.0f) * 2.0f;
        rotation->set((yAxis.z - zAxis.y) / r, (zAxis.x - xAxis.z) / r, (xAxis.y - yAxis.x) / r, 0.25f * r);
    }
    else if (xAxis.x > yAxis.y && xAxis.x > zAxis.z)
    {
        const float r = std::sqrt(1.0f + xAxis.x - yAxis.y - zAxis.z) * 2.0f;
        rotation->set(0.25f * r, (xAxis.y + yAxis.x) / r, (xAxis.z + zAxis.x) / r, (yAxis.z - zAxis.y) / r);
    }
    else if (yAxis.y > zAxis.z)
    {
        const float r = std::sqrt(1.0f + yAxis.y - xAxis.x - zAxis.z) * 2.0f;
        rotation->set((xAxis.y + yAxis.x) / r, 0.25f * r, (yAxis.z + zAxis.y) / r, (zAxis.x - xAxis.z) / r);
    }
    else
    {
        const float r = std::sqrt(1.0f + zAxis.z - xAxis.x - yAxis.y) * 2.0f;
        rotation->set((xAxis.z + zAxis.x) / r, (yAxis.z + zAxis.y) / r, 0.25f * r, (xAxis.y - yAxis.x) / r);
    }
    return true;
}

void Mat4::multiply(const Mat4& m1, const Mat4& m2, Mat4* dst)
{
    // Every column of the product is the columns of m1 weighted by one column of m2, summed in the
    // same order as the scalar formula, so the result is the same to the bit. Both inputs are read
    // before anything is written: dst may be either of them.
    const Columns a = loadColumns(m1);
    const Columns b = loadColumns(m2);
    Columns r;
    for (int column = 0; column < 4; ++column)
    {
        const Float4 bc = b.c[column];
        r.c[column] = a.c[0] * splat<0>(bc) + a.c[1] * splat<1>(bc) + a.c[2] * splat<2>(bc) + a.c[3] * splat<3>(bc);
    }
    storeColumns(r, dst);
}

void Mat4::multiply(const Mat4& mat, float scalar, Mat4* dst)
{
    for (int i = 0; i < 16; ++i)
        dst->m[i] = mat.m[i] * scalar;
}

void Mat4::rotate(const Quaternion& q)
{
    Mat4 r;
    createRotation(q, &r);
    multiply(r);
}

void Mat4::scale(const Vec3& s)
{
    for (int i = 0; i < 4; ++i)
    {
        m[i] *= s.x;
        m[4 + i] *= s.y;
        m[8 + i] *= s.z;
    }
}

} // namespace tesmo
