/*
 * Three-component float vector with inline arithmetic, dot and cross products. The compound
 * operators go through add and scale, which change the vector in place, while the static cross and
 * subtract write through a destination pointer that must not be null. Components start at zero
 * unless given.
 */
#pragma once

#include <cmath>

namespace tesmo
{

class Vec3
{
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vec3() = default;
    constexpr Vec3(float xx, float yy, float zz) : x(xx), y(yy), z(zz) {}

    void set(float xx, float yy, float zz)
    {
        x = xx;
        y = yy;
        z = zz;
    }
    // Copies three floats.
    void set(const float* array)
    {
        x = array[0];
        y = array[1];
        z = array[2];
    }

    void add(const Vec3& v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
    }
    void scale(float s)
    {
        x *= s;
        y *= s;
        z *= s;
    }

    // Saves the square root, which is enough for comparing lengths.
    float lengthSquared() const { return x * x + y * y + z * z; }
    float length() const { return std::sqrt(lengthSquared()); }

    // Unit length; a vector shorter than the math tolerance stays as it is.
    void normalize();
    Vec3 getNormalized() const
    {
        Vec3 v(*this);
        v.normalize();
        return v;
    }

    float dot(const Vec3& v) const { return x * v.x + y * v.y + z * v.z; }
    static float dot(const Vec3& a, const Vec3& b) { return a.dot(b); }
    // The destination may be a or b.
    static void cross(const Vec3& a, const Vec3& b, Vec3* dst)
    {
        // Built completely before it is stored, because writing component by component would
        // overwrite inputs still needed when the destination is a or b. The order matters: (1, 0,
        // 0) with (0, 1, 0) gives (0, 0, 1), swapped it gives (0, 0, -1).
        const Vec3 c(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
        *dst = c;
    }
    static void subtract(const Vec3& a, const Vec3& b, Vec3* dst)
    {
        *dst = Vec3(a.x - b.x, a.y - b.y, a.z - b.z);
    }

    Vec3 operator+(const Vec3& v) const { return {x + v.x, y + v.y, z + v.z}; }
    Vec3 operator-(const Vec3& v) const { return {x - v.x, y - v.y, z - v.z}; }
    Vec3 operator-() const { return {-x, -y, -z}; }
    Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    Vec3& operator+=(const Vec3& v)
    {
        add(v);
        return *this;
    }
    Vec3& operator*=(float s)
    {
        scale(s);
        return *this;
    }
    // Exact comparison: 0 equals -0, and a vector holding NaN differs even from itself.
    bool operator==(const Vec3& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const Vec3& v) const { return !(*this == v); }

    static const Vec3 ZERO;
    static const Vec3 ONE;
};

inline Vec3 operator*(float s, const Vec3& v)
{
    return v * s;
}

inline constexpr Vec3 Vec3::ZERO{0.0f, 0.0f, 0.0f};
inline constexpr Vec3 Vec3::ONE{1.0f, 1.0f, 1.0f};

} // namespace tesmo
