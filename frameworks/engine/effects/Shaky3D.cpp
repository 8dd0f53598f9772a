/*
 * Jolts the vertices of a 3D grid by random offsets at each update. The time is ignored, so the
 * shaking is as strong at the end of the duration as at its start.
 */
#include "effects/Shaky3D.h"

#include "effects/GridEffectRandom.h"

namespace tesmo
{

Shaky3D* Shaky3D::create(float duration, const Size& gridSize, int range, bool shakeZ)
{
    auto* action = new Shaky3D();
    return autoreleasedIfInitialised(action, action->initWithDuration(duration, gridSize, range, shakeZ));
}

bool Shaky3D::initWithDuration(float duration, const Size& gridSize, int range, bool shakeZ)
{
    if (!GridAction::initWithDuration(duration, gridSize))
        return false;
    _randrange = range;
    _shakeZ = shakeZ;
    return true;
}

Shaky3D* Shaky3D::clone() const
{
    return create(_duration, _gridSize, _randrange, _shakeZ);
}

void Shaky3D::update(float /*time*/)
{
    changeEveryVertex(
        [&](int, int, Vec3& v)
        {
            // Each axis takes a draw of its own, so x and y move independently; without _shakeZ no
            // draw is made for z.
            v.x += grideffects::shakeOffset(_randrange);
            v.y += grideffects::shakeOffset(_randrange);
            if (_shakeZ)
                v.z += grideffects::shakeOffset(_randrange);
        });
}

} // namespace tesmo
