/*
 * Turns a one-cell mesh by recomputing its four corners from the undeformed ones on each update.
 * The two corners at the low x move right while the two at the high x move left by the same
 * amount, and the pairs part in depth.
 */
#include "effects/FlipX3D.h"

#include <cmath>

namespace tesmo
{

FlipX3D* FlipX3D::create(float duration)
{
    auto* action = new FlipX3D();
    return autoreleasedIfInitialised(action, action->initWithSize(Size(1.0f, 1.0f), duration));
}

bool FlipX3D::initWithSize(const Size& gridSize, float duration)
{
    // The update moves only vertices (0, 0) to (1, 1), so a finer mesh would be left partly
    // unmoved.
    if (gridSize.width != 1.0f || gridSize.height != 1.0f)
        return false;
    return GridAction::initWithDuration(duration, gridSize);
}

FlipX3D* FlipX3D::clone() const
{
    return create(_duration);
}

void FlipX3D::update(float time)
{
    Grid3D* grid = animatedMesh();
    if (grid == nullptr)
        return;
    const float angle = static_cast<float>(M_PI) * time;
    const float mz = std::sin(angle);
    const float mx = std::cos(angle / 2.0f);

    const Vec3 p = grid->getOriginalVertex(Vec2(1.0f, 1.0f));
    const Vec3 q = grid->getOriginalVertex(Vec2(0.0f, 0.0f));
    // A mesh taken over from an earlier flip may have its x order reversed; a and b are chosen as
    // the corners at the low x either way.
    const bool normal = p.x > q.x;
    const Vec2 a = normal ? Vec2(0.0f, 0.0f) : Vec2(1.0f, 0.0f);
    const Vec2 b = normal ? Vec2(0.0f, 1.0f) : Vec2(1.0f, 1.0f);
    const Vec2 c = normal ? Vec2(1.0f, 0.0f) : Vec2(0.0f, 0.0f);
    const Vec2 d = normal ? Vec2(1.0f, 1.0f) : Vec2(0.0f, 1.0f);
    const float x = normal ? p.x : q.x;
    // For x = 480, diffX is 0 at time 0, about 141 at 0.5 and 480 at 1, when the sides have
    // changed places.
    const float diffX = x - x * mx;
    const float diffZ = std::fabs(std::floor(x * mz / 4.0f));

    for (const Vec2& corner : {a, b})
    {
        Vec3 v = grid->getOriginalVertex(corner);
        v.x = diffX;
        v.z += diffZ;
        grid->setVertex(corner, v);
    }
    for (const Vec2& corner : {c, d})
    {
        Vec3 v = grid->getOriginalVertex(corner);
        v.x -= diffX;
        v.z -= diffZ;
        grid->setVertex(corner, v);
    }
}

} // namespace tesmo
