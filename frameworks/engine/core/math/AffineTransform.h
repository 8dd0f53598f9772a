#pragma once

#include "core/math/Mat4.h"
#include "core/math/Rect.h"
#include "core/math/Vec2.h"

namespace tesmo
{

// A 2D affine transform: (x, y) maps to (a·x + c·y + tx, b·x + d·y + ty).
struct AffineTransform
{
    float a = 1.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 1.0f;
    float tx = 0.0f;
    float ty = 0.0f;

    constexpr AffineTransform() = default;
    constexpr AffineTransform(float aa, float bb, float cc, float dd, float ttx, float tty)
        : a(aa), b(bb), c(cc), d(dd), tx(ttx), ty(tty)
    {
    }

    bool operator==(const AffineTransform& t) const
    {
        return a == t.a && b == t.b && c == t.c && d == t.d && tx == t.tx && ty == t.ty;
    }
    bool operator!=(const AffineTransform& t) const { return !(*this == t); }

    static const AffineTransform IDENTITY;
};

inline constexpr AffineTransform AffineTransform::IDENTITY{};

// Each component's products and sums are taken in double precision.
Vec2 __CCPointApplyAffineTransform(const Vec2& point, const AffineTransform& t);
inline Vec2 PointApplyAffineTransform(const Vec2& point, const AffineTransform& t)
{
    return __CCPointApplyAffineTransform(point, t);
}
// (x, y, 0) through `Mat4::transformPoint`, keeping x and y.
Vec2 PointApplyTransform(const Vec2& point, const Mat4& m);

// Axis-aligned bounding box of the four transformed corners.
Rect RectApplyAffineTransform(const Rect& rect, const AffineTransform& t);
Rect RectApplyTransform(const Rect& rect, const Mat4& m);

// The translation (tx, ty) applied before t.
AffineTransform AffineTransformTranslate(const AffineTransform& t, float tx, float ty);
// The rotation by `angle` radians applied before t.
AffineTransform AffineTransformRotate(const AffineTransform& t, float angle);
// t1 then t2.
AffineTransform AffineTransformConcat(const AffineTransform& t1, const AffineTransform& t2);
// m1·m2.
Mat4 TransformConcat(const Mat4& m1, const Mat4& m2);
// The determinant is not checked: the caller passes an invertible transform.
AffineTransform AffineTransformInvert(const AffineTransform& t);

// Writes the transform as a column-major 4x4 matrix into 16 floats.
void CGAffineToGL(const AffineTransform& t, float* m);
// Reads a, b, c, d, tx and ty from m[0], m[1], m[4], m[5], m[12] and m[13].
void GLToCGAffine(const float* m, AffineTransform* t);

} // namespace tesmo
