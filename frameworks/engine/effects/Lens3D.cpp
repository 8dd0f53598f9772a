/*
 * Raises or lowers the vertices within a radius of a point to form a lens. The shape does not
 * depend on time, so update() works only while the dirty flag is set, and clears it after a pass
 * over the mesh.
 */
#include "effects/Lens3D.h"

#include <cmath>

namespace tesmo
{

Lens3D* Lens3D::create(float duration, const Size& gridSize, const Vec2& position, float radius)
{
    auto* action = new Lens3D();
    return autoreleasedIfInitialised(action, action->initWithDuration(duration, gridSize, position, radius));
}

bool Lens3D::initWithDuration(float duration, const Size& gridSize, const Vec2& position, float radius)
{
    if (!GridAction::initWithDuration(duration, gridSize))
        return false;
    _position = Vec2(-1.0f, -1.0f);
    setPosition(position);
    _radius = radius;
    _lensEffect = 0.7f;
    _concave = false;
    // Set outright, so the mesh is computed even when the position equals the placeholder assigned
    // above.
    _dirty = true;
    return true;
}

void Lens3D::setPosition(const Vec2& position)
{
    if (!position.equals(_position))
    {
        _position = position;
        _dirty = true;
    }
}

Lens3D* Lens3D::clone() const
{
    return create(_duration, _gridSize, _position, _radius);
}

void Lens3D::update(float /*time*/)
{
    // Without a mesh the flag stays set, and a later update does the work.
    if (!_dirty || animatedMesh() == nullptr)
        return;
    const float sign = _concave ? -1.0f : 1.0f;
    changeEveryVertex(
        [&](int, int, Vec3& v)
        {
            Vec2 toCentre = _position - Vec2(v.x, v.y);
            const float r = toCentre.length();
            // This also covers a radius of 0, which would otherwise divide by zero below.
            if (r >= _radius)
                return;
            float ratio = (_radius - r) / _radius;
            // Keeps the logarithm finite.
            if (ratio == 0.0f)
                ratio = 0.001f;
            // This is ratio to the power of the lens effect, times the radius. With radius 100,
            // effect 0.5 and a vertex 75 away, the ratio is 0.25, the new radius 50 and the lift
            // 25.
            const float newRadius = std::exp(std::log(ratio) * _lensEffect) * _radius;
            // A vertex exactly at the centre has no direction to normalise and keeps its height.
            if (r > 0.0f)
            {
                toCentre.normalize();
                toCentre *= newRadius;
                v.z += sign * toCentre.length() * _lensEffect;
            }
        });
    _dirty = false;
}

} // namespace tesmo
