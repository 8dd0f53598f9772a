/*
 * Plain holder of four floats with exact comparison. All components start at 0, w included, so a
 * point that a translation should move needs its w set to 1.
 */
#pragma once

namespace tesmo
{

// A homogeneous 4-component vector; `Mat4::transformVector` acts on it.
class Vec4
{
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr Vec4() = default;
    constexpr Vec4(float xx, float yy, float zz, float ww) : x(xx), y(yy), z(zz), w(ww) {}

    void set(float xx, float yy, float zz, float ww)
    {
        x = xx;
        y = yy;
        z = zz;
        w = ww;
    }

    bool operator==(const Vec4& v) const { return x == v.x && y == v.y && z == v.z && w == v.w; }
    bool operator!=(const Vec4& v) const { return !(*this == v); }
};

} // namespace tesmo
