/*
 * Applies 2D affine transforms and 4x4 matrices to points and rectangles, and combines, inverts
 * and converts transforms. A rectangle goes corner by corner through the matching point function,
 * and the four results are reduced to their bounding box. The functions share no state, and only
 * the two GL conversions write through a pointer.
 */
#include "core/math/AffineTransform.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tesmo
{

Vec2 __CCPointApplyAffineTransform(const Vec2& point, const AffineTransform& t)
{
    // Widened before multiplying, so rounding to float happens once, at the end.
    const double x = point.x;
    const double y = point.y;
    return {static_cast<float>(double(t.a) * x + double(t.c) * y + t.tx),
            static_cast<float>(double(t.b) * x + double(t.d) * y + t.ty)};
}

Vec2 PointApplyTransform(const Vec2& point, const Mat4& m)
{
    // With z at 0 the matrix's third column has no effect; no division by w follows, so
    // perspective is ignored.
    Vec3 v(point.x, point.y, 0.0f);
    m.transformPoint(&v);
    return {v.x, v.y};
}

namespace
{

Rect boundingBox(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Vec2& p4)
{
    const float minX = std::min({p1.x, p2.x, p3.x, p4.x});
    const float maxX = std::max({p1.x, p2.x, p3.x, p4.x});
    const float minY = std::min({p1.y, p2.y, p3.y, p4.y});
    const float maxY = std::max({p1.y, p2.y, p3.y, p4.y});
    return {minX, minY, maxX - minX, maxY - minY};
}

} // namespace

Rect RectApplyAffineTransform(const Rect& rect, const AffineTransform& t)
{
    const float left = rect.getMinX();
    const float right = rect.getMaxX();
    const float bottom = rect.getMinY();
    const float top = rect.getMaxY();
    // Rotation or mirroring can make any corner the extreme one: a quarter turn takes (0, 0)-(2,
    // 1) to x from -1 to 0 and y from 0 to 2.
    return boundingBox(PointApplyAffineTransform({left, bottom}, t),
                       PointApplyAffineTransform({right, bottom}, t),
                       PointApplyAffineTransform({left, top}, t), PointApplyAffineTransform({right, top}, t));
}

Rect RectApplyTransform(const Rect& rect, const Mat4& m)
{
    const float left = rect.getMinX();
    const float right = rect.getMaxX();
    const float bottom = rect.getMinY();
    const float top = rect.getMaxY();
    return boundingBox(PointApplyTransform({left, bottom}, m), PointApplyTransform({right, bottom}, m),
                       PointApplyTransform({left, top}, m), PointApplyTransform({right, top}, m));
}

AffineTransform AffineTransformTranslate(const AffineTransform& t, float tx, float ty)
{
    // The offset passes through t's linear part: with a = 2 and b = 0, a tx of 3 moves the result
    // by 6.
    return {t.a, t.b, t.c, t.d, t.tx + t.a * tx + t.c * ty, t.ty + t.b * tx + t.d * ty};
}

AffineTransform AffineTransformRotate(const AffineTransform& t, float angle)
{
    const float s = std::sin(angle);
    const float k = std::cos(angle);
    // Rotating first leaves the origin in place, so t's translation is kept.
    return {t.a * k + t.c * s, t.b * k + t.d * s, t.c * k - t.a * s, t.d * k - t.b * s, t.tx, t.ty};
}

AffineTransform AffineTransformConcat(const AffineTransform& t1, const AffineTransform& t2)
{
    return {t1.a * t2.a + t1.b * t2.c,           t1.a * t2.b + t1.b * t2.d,
            t1.c * t2.a + t1.d * t2.c,           t1.c * t2.b + t1.d * t2.d,
            t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}

Mat4 TransformConcat(const Mat4& m1, const Mat4& m2)
{
    // Vectors are columns here, so m2 acts first, the reverse of AffineTransformConcat.
    return m1 * m2;
}

AffineTransform AffineTransformInvert(const AffineTransform& t)
{
    const float k = 1.0f / (t.a * t.d - t.b * t.c);
    // The new translation is the old one negated and put through the inverted linear part: a = d =
    // 2, tx = 6 gives a = 0.5, tx = -3.
    return {
        k * t.d, -k * t.b, -k * t.c, k * t.a, k * (t.c * t.ty - t.d * t.tx), k * (t.b * t.tx - t.a * t.ty)};
}

void CGAffineToGL(const AffineTransform& t, float* m)
{
    std::memset(m, 0, 16 * sizeof(float));
    m[0] = t.a;
    m[1] = t.b;
    m[4] = t.c;
    m[5] = t.d;
    // Lets z pass through unchanged.
    m[10] = 1.0f;
    m[12] = t.tx;
    m[13] = t.ty;
    m[15] = 1.0f;
}

// Drops the z and bottom-row elements, so only matrices shaped like CGAffineToGL's output survive
// a round trip.
void GLToCGAffine(const float* m, AffineTransform* t)
{
    *t = AffineTransform(m[0], m[1], m[4], m[5], m[12], m[13]);
}

} // namespace tesmo
