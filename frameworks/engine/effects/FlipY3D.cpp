/*
 * Does for the y axis what FlipX3D does for x: one pair of corners rises, the other sinks by the
 * same amount, and the two part in depth. The limit to a single cell comes from the inherited
 * initWithSize, which create calls.
 */
#include "effects/FlipY3D.h"

#include <cmath>

namespace tesmo
{

FlipY3D* FlipY3D::create(float duration)
{
    auto* action = new FlipY3D();
    return autoreleasedIfInitialised(action, action->initWithSize(Size(1.0f, 1.0f), duration));
}

FlipY3D* FlipY3D::clone() const
{
    return create(_duration);
}

void FlipY3D::update(float time)
{
    Grid3D* grid = animatedMesh();
    if (grid == nullptr)
        return;
    const float angle = static_cast<float>(M_PI) * time;
    const float mz = std::sin(angle);
    const float my = std::cos(angle / 2.0f);

    const Vec3 p = grid->getOriginalVertex(Vec2(1.0f, 1.0f));
    const Vec3 q = grid->getOriginalVertex(Vec2(0.0f, 0.0f));
    // False when the mesh taken over is already upside down; a and c are then the upper-numbered
    // vertices, so that they still name the low edge.
    const bool normal = p.y > q.y;
    const Vec2 a = normal ? Vec2(0.0f, 0.0f) : Vec2(0.0f, 1.0f);
    const Vec2 b = normal ? Vec2(0.0f, 1.0f) : Vec2(0.0f, 0.0f);
    const Vec2 c = normal ? Vec2(1.0f, 0.0f) : Vec2(1.0f, 1.0f);
    const Vec2 d = normal ? Vec2(1.0f, 1.0f) : Vec2(1.0f, 0.0f);
    const float y = normal ? p.y : q.y;
    // For y = 320 at time 0.5, diffY is about 94 and diffZ is 80: the low edge stands at 94 and
    // the high one at 226, with their z moved by 80 in opposite directions.
    const float diffY = y - y * my;
    const float diffZ = std::fabs(std::floor(y * mz / 4.0f));

    for (const Vec2& corner : {a, c})
    {
        Vec3 v = grid->getOriginalVertex(corner);
        v.y = diffY;
        v.z += diffZ;
        grid->setVertex(corner, v);
    }
    for (const Vec2& corner : {b, d})
    {
        Vec3 v = grid->getOriginalVertex(corner);
        v.y -= diffY;
        v.z -= diffZ;
        grid->setVertex(corner, v);
    }
}

} // namespace tesmo
