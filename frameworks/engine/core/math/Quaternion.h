#pragma once

namespace tesmo
{

// A rotation as (x, y, z) vector part and w scalar part.
class Quaternion
{
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float xx, float yy, float zz, float ww) : x(xx), y(yy), z(zz), w(ww) {}
    // Reads x, y, z and w from four floats.
    explicit Quaternion(const float* array) { set(array); }

    void set(float xx, float yy, float zz, float ww)
    {
        x = xx;
        y = yy;
        z = zz;
        w = ww;
    }
    void set(const float* array) { set(array[0], array[1], array[2], array[3]); }

    // Shared (0, 0, 0, 1) and (0, 0, 0, 0).
    static const Quaternion& identity();
    static const Quaternion& zero();

    bool isIdentity() const { return x == 0.0f && y == 0.0f && z == 0.0f && w == 1.0f; }
    bool isZero() const { return x == 0.0f && y == 0.0f && z == 0.0f && w == 0.0f; }

    bool operator==(const Quaternion& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
    bool operator!=(const Quaternion& q) const { return !(*this == q); }

    // Interpolates from q1 (t = 0) to q2 (t = 1), t within [0, 1], the short way round. A fast
    // polynomial form without trigonometry that also evens out small length errors of its inputs.
    // The destination may be q1 or q2.
    static void slerp(const Quaternion& q1, const Quaternion& q2, float t, Quaternion* dst);
};

} // namespace tesmo
