/*
 * Adds a sine offset to each vertex's z, driven by a phase from the time and the wave count.
 */
#include "effects/Waves3D.h"

#include "effects/GridEffectRandom.h"

#include <cmath>

namespace tesmo
{

Waves3D* Waves3D::create(float duration, const Size& gridSize, unsigned int waves, float amplitude)
{
    auto* action = new Waves3D();
    return autoreleasedIfInitialised(action, action->initWithDuration(duration, gridSize, waves, amplitude));
}

bool Waves3D::initWithDuration(float duration, const Size& gridSize, unsigned int waves, float amplitude)
{
    if (!GridAction::initWithDuration(duration, gridSize))
        return false;
    _waves = waves;
    _amplitude = amplitude;
    _amplitudeRate = 1.0f;
    return true;
}

Waves3D* Waves3D::clone() const
{
    return create(_duration, _gridSize, _waves, _amplitude);
}

void Waves3D::update(float time)
{
    const float phase = grideffects::wavePhase(time, _waves);
    const float amplitude = _amplitude * _amplitudeRate;
    // The sum x + y sends the waves diagonally: vertices with an equal sum move alike, and the
    // pattern repeats when the sum grows by about 628.
    changeEveryVertex([&](int, int, Vec3& v) { v.z += std::sin(phase + (v.x + v.y) * 0.01f) * amplitude; });
}

} // namespace tesmo
