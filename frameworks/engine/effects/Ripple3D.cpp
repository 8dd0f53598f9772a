/*
 * Adds a sine wave to the z of the grid vertices around a point, fading to nothing at the radius.
 * An update works out one phase from the time and the wave count, and each vertex then shifts that
 * phase by its distance from the rim, which turns a single swing into rings.
 */
#include "effects/Ripple3D.h"

#include "effects/GridEffectRandom.h"

#include <cmath>

namespace tesmo
{

Ripple3D* Ripple3D::create(float duration, const Size& gridSize, const Vec2& position, float radius,
                           unsigned int waves, float amplitude)
{
    auto* action = new Ripple3D();
    return autoreleasedIfInitialised(
        action, action->initWithDuration(duration, gridSize, position, radius, waves, amplitude));
}

bool Ripple3D::initWithDuration(float duration, const Size& gridSize, const Vec2& position, float radius,
                                unsigned int waves, float amplitude)
{
    if (!GridAction::initWithDuration(duration, gridSize))
        return false;
    _position = position;
    _radius = radius;
    _waves = waves;
    _amplitude = amplitude;
    _amplitudeRate = 1.0f;
    return true;
}

Ripple3D* Ripple3D::clone() const
{
    return create(_duration, _gridSize, _position, _radius, _waves, _amplitude);
}

void Ripple3D::update(float time)
{
    const float phase = grideffects::wavePhase(time, _waves);
    const float amplitude = _amplitude * _amplitudeRate;
    changeEveryVertex(
        [&](int, int, Vec3& v)
        {
            const float r = (_position - Vec2(v.x, v.y)).length();
            // Leaving here also keeps a radius of 0 from reaching the division below. With a
            // radius of 100, a vertex 50 from the centre has d = 50 and a rate of 0.25.
            if (r >= _radius)
                return;
            const float d = _radius - r;
            const float rate = (d / _radius) * (d / _radius);
            v.z += std::sin(phase + d * 0.1f) * amplitude * rate;
        });
}

} // namespace tesmo
