#pragma once

#include "core/math/Vec3.h"
#include "core/math/Vec4.h"

namespace tesmo
{

class Quaternion;

// A 4x4 float matrix in column-major order: row r, column c is m[4c + r], the translation is at
// m[12..14]. Vectors are columns multiplied on the right (M·v), so "A then B" is B·A.
class Mat4
{
public:
    float m[16];

    // Identity.
    constexpr Mat4()
        : m{1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}
    {
    }
    // Row-major reading order: m11, m12, m13, m14 become m[0], m[4], m[8], m[12].
    constexpr Mat4(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24,
                   float m31, float m32, float m33, float m34, float m41, float m42, float m43, float m44)
        : m{m11, m21, m31, m41, m12, m22, m32, m42, m13, m23, m33, m43, m14, m24, m34, m44}
    {
    }
    // Sixteen floats in memory (column-major) order.
    explicit Mat4(const float* array) { set(array); }

    void set(const float* array);
    void setIdentity() { *this = IDENTITY; }
    bool isIdentity() const { return *this == IDENTITY; }

    static void createLookAt(const Vec3& eye, const Vec3& target, const Vec3& up, Mat4* dst);
    static void createLookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY, float targetZ,
                             float upX, float upY, float upZ, Mat4* dst);
    // Leaves `dst` untouched when half the field of view is a multiple of a right angle (0 or 180 degrees).
    static void createPerspective(float fieldOfViewDegrees, float aspectRatio, float zNear, float zFar,
                                  Mat4* dst);
    static void createOrthographicOffCenter(float left, float right, float bottom, float top, float zNear,
                                            float zFar, Mat4* dst);
    static void createRotation(const Quaternion& q, Mat4* dst);
    static void createRotationX(float angle, Mat4* dst);
    static void createRotationY(float angle, Mat4* dst);
    static void createTranslation(const Vec3& translation, Mat4* dst);
    static void createTranslation(float x, float y, float z, Mat4* dst);

    // False, with the matrix unchanged, when the determinant is too close to zero.
    bool inverse();
    // An inverted copy, or an unchanged copy of a singular matrix.
    Mat4 getInversed() const
    {
        Mat4 copy(*this);
        copy.inverse();
        return copy;
    }

    // Splits an affine matrix into scale, rotation and translation (any output may be null). A
    // mirroring matrix gets a negative z scale. False when a scale is zero, so that no rotation
    // can be found; the other outputs are written even then.
    bool decompose(Vec3* scale, Quaternion* rotation, Vec3* translation) const;

    // this = this·mat.
    void multiply(const Mat4& mat) { multiply(*this, mat, this); }
    // dst = m1·m2; dst may be m1 or m2.
    static void multiply(const Mat4& m1, const Mat4& m2, Mat4* dst);
    // Every element times the scalar.
    static void multiply(const Mat4& mat, float scalar, Mat4* dst);

    // this = this·R(q).
    void rotate(const Quaternion& q);
    // this = this·diag(s.x, s.y, s.z, 1).
    void scale(const Vec3& s);

    // The x, y and z of M·(x, y, z, 1).
    void transformPoint(Vec3* point) const { transformVector(point->x, point->y, point->z, 1.0f, point); }
    void transformPoint(const Vec3& point, Vec3* dst) const
    {
        transformVector(point.x, point.y, point.z, 1.0f, dst);
    }
    // The x, y and z of M·(x, y, z, w).
    void transformVector(float x, float y, float z, float w, Vec3* dst) const
    {
        dst->set(x * m[0] + y * m[4] + z * m[8] + w * m[12], x * m[1] + y * m[5] + z * m[9] + w * m[13],
                 x * m[2] + y * m[6] + z * m[10] + w * m[14]);
    }
    void transformVector(Vec4* vector) const { transformVector(*vector, vector); }
    void transformVector(const Vec4& v, Vec4* dst) const
    {
        dst->set(v.x * m[0] + v.y * m[4] + v.z * m[8] + v.w * m[12],
                 v.x * m[1] + v.y * m[5] + v.z * m[9] + v.w * m[13],
                 v.x * m[2] + v.y * m[6] + v.z * m[10] + v.w * m[14],
                 v.x * m[3] + v.y * m[7] + v.z * m[11] + v.w * m[15]);
    }

    Mat4 operator*(const Mat4& mat) const
    {
        Mat4 result(*this);
        result.multiply(mat);
        return result;
    }
    Mat4& operator*=(const Mat4& mat)
    {
        multiply(mat);
        return *this;
    }
    bool operator==(const Mat4& mat) const;
    bool operator!=(const Mat4& mat) const { return !(*this == mat); }

    static const Mat4 IDENTITY;
};

inline constexpr Mat4 Mat4::IDENTITY{};

} // namespace tesmo
