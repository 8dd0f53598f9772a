#pragma once

#include "core/math/MathConstants.h"

#include <cmath>

namespace tesmo
{

// A 2D vector; also the engine's point type.
class Vec2
{
public:
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vec2() = default;
    constexpr Vec2(float xx, float yy) : x(xx), y(yy) {}

    void setPoint(float xx, float yy)
    {
        x = xx;
        y = yy;
    }

    void add(const Vec2& v)
    {
        x += v.x;
        y += v.y;
    }
    void subtract(const Vec2& v)
    {
        x -= v.x;
        y -= v.y;
    }
    void scale(float s)
    {
        x *= s;
        y *= s;
    }
    void negate()
    {
        x = -x;
        y = -y;
    }

    float dot(const Vec2& v) const { return x * v.x + y * v.y; }
    float lengthSquared() const { return x * x + y * y; }
    float length() const { return std::sqrt(x * x + y * y); }

    // Unit length; a vector shorter than the math tolerance stays as it is.
    void normalize();
    Vec2 getNormalized() const
    {
        Vec2 v(*this);
        v.normalize();
        return v;
    }

    // Both components within the float epsilon (strictly). Inline: transforms ask it of every
    // moved node every frame.
    bool equals(const Vec2& v) const
    {
        return std::fabs(x - v.x) < kFloatEpsilon && std::fabs(y - v.y) < kFloatEpsilon;
    }

    // This point rotated counter-clockwise by `angle` radians about `pivot`.
    Vec2 rotateByAngle(const Vec2& pivot, float angle) const;

    // Intersection of the infinite lines A-B and C-D. On success writes the parameter along A-B to
    // `s` and along C-D to `t` (0 at the first point, 1 at the second). Parallel or degenerate lines
    // give false and write nothing.
    static bool isLineIntersect(const Vec2& A, const Vec2& B, const Vec2& C, const Vec2& D,
                                float* s = nullptr, float* t = nullptr);

    Vec2 operator+(const Vec2& v) const { return {x + v.x, y + v.y}; }
    Vec2 operator-(const Vec2& v) const { return {x - v.x, y - v.y}; }
    Vec2 operator-() const { return {-x, -y}; }
    Vec2 operator*(float s) const { return {x * s, y * s}; }
    Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(const Vec2& v)
    {
        add(v);
        return *this;
    }
    Vec2& operator-=(const Vec2& v)
    {
        subtract(v);
        return *this;
    }
    Vec2& operator*=(float s)
    {
        scale(s);
        return *this;
    }
    // Exact comparison; use `equals` for a tolerant one.
    bool operator==(const Vec2& v) const { return x == v.x && y == v.y; }
    bool operator!=(const Vec2& v) const { return !(*this == v); }

    static const Vec2 ZERO;
    static const Vec2 ANCHOR_BOTTOM_LEFT;
    static const Vec2 ANCHOR_MIDDLE;
    static const Vec2 ANCHOR_TOP_LEFT;
};

inline Vec2 operator*(float s, const Vec2& v)
{
    return v * s;
}

inline constexpr Vec2 Vec2::ZERO{0.0f, 0.0f};
inline constexpr Vec2 Vec2::ANCHOR_BOTTOM_LEFT{0.0f, 0.0f};
inline constexpr Vec2 Vec2::ANCHOR_MIDDLE{0.5f, 0.5f};
inline constexpr Vec2 Vec2::ANCHOR_TOP_LEFT{0.0f, 1.0f};

using Point = Vec2;

} // namespace tesmo
