#include "core/math/PolylineOutline.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tesmo
{

namespace
{

constexpr float kSharpCornerAngle = 1.2217305f;    // 70 degrees
constexpr float kStraightCornerAngle = 2.9670596f; // 170 degrees

Vec2 perpendicular(const Vec2& v)
{
    return {-v.y, v.x};
}

// Unit direction across the line at point i of a line whose final point is `last`.
Vec2 crossDirection(const Vec2* p, unsigned int i, unsigned int last)
{
    if (i == 0)
        return perpendicular((p[0] - p[1]).getNormalized());
    if (i == last)
        return perpendicular((p[last - 1] - p[last]).getNormalized());

    const Vec2 ahead = (p[i + 1] - p[i]).getNormalized();
    const Vec2 behind = (p[i - 1] - p[i]).getNormalized();
    // Rounding can push the dot product of two unit vectors just past +-1.
    const float angle = std::acos(std::clamp(ahead.dot(behind), -1.0f, 1.0f));
    if (angle < kSharpCornerAngle)
        return perpendicular(((ahead + behind) * 0.5f).getNormalized());
    if (angle < kStraightCornerAngle)
        return ((ahead + behind) * 0.5f).getNormalized();
    return perpendicular((p[i + 1] - p[i - 1]).getNormalized());
}

} // namespace

void ccVertexLineToPolygon(const Vec2* points, float stroke, Vec2* vertices, unsigned int offset,
                           unsigned int count)
{
    const unsigned int n = offset + count;
    if (n <= 1 || n < offset)
        return;

    const float halfWidth = stroke * 0.5f;
    for (unsigned int i = offset; i < n; ++i)
    {
        const Vec2 v = crossDirection(points, i, n - 1);
        vertices[2 * i] = points[i] + v * halfWidth;
        vertices[2 * i + 1] = points[i] - v * halfWidth;
    }

    // Where the diagonals of a segment's quad do not cross, its far pair is the wrong way round.
    for (unsigned int i = offset == 0 ? 0 : offset - 1; i + 2 <= n; ++i)
    {
        const Vec2 p1 = vertices[2 * i];
        const Vec2 p2 = vertices[2 * i + 1];
        const Vec2 p3 = vertices[2 * i + 2];
        const Vec2 p4 = vertices[2 * i + 3];
        float t = 0.0f;
        const bool crosses = ccVertexLineIntersect(p1.x, p1.y, p4.x, p4.y, p2.x, p2.y, p3.x, p3.y, &t);
        if (!crosses || t < 0.0f || t > 1.0f)
            std::swap(vertices[2 * i + 2], vertices[2 * i + 3]);
    }
}

bool ccVertexLineIntersect(float Ax, float Ay, float Bx, float By, float Cx, float Cy, float Dx, float Dy,
                           float* t)
{
    if ((Ax == Bx && Ay == By) || (Cx == Dx && Cy == Dy))
        return false;

    const float length = std::sqrt((Bx - Ax) * (Bx - Ax) + (By - Ay) * (By - Ay));
    // Points apart by less than the square root of the smallest float square to a zero length.
    if (length == 0.0f)
        return false;
    const float cosine = (Bx - Ax) / length;
    const float sine = (By - Ay) / length;

    // C and D in the frame where A is the origin and A-B runs along x.
    const float cx = (Cx - Ax) * cosine + (Cy - Ay) * sine;
    const float cy = (Cy - Ay) * cosine - (Cx - Ax) * sine;
    const float dx = (Dx - Ax) * cosine + (Dy - Ay) * sine;
    const float dy = (Dy - Ay) * cosine - (Dx - Ax) * sine;
    if (cy == dy)
        return false;

    if (t)
        *t = (dx + (cx - dx) * dy / (dy - cy)) / length;
    return true;
}

} // namespace tesmo
