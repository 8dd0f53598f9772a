/*
 * Adds sine offsets to the vertices' x, y or both, driven by a phase from the time and the wave
 * count. With both flags false the vertices keep their places, and a clone starts with an
 * amplitude rate of 1.
 */
#include "effects/Waves.h"

#include "effects/GridEffectRandom.h"

#include <cmath>

namespace tesmo
{

Waves* Waves::create(float duration, const Size& gridSize, unsigned int waves, float amplitude,
                     bool horizontal, bool vertical)
{
    auto* action = new Waves();
    return autoreleasedIfInitialised(
        action, action->initWithDuration(duration, gridSize, waves, amplitude, horizontal, vertical));
}

bool Waves::initWithDuration(float duration, const Size& gridSize, unsigned int waves, float amplitude,
                             bool horizontal, bool vertical)
{
    if (!GridAction::initWithDuration(duration, gridSize))
        return false;
    _waves = waves;
    _amplitude = amplitude;
    _amplitudeRate = 1.0f;
    _horizontal = horizontal;
    _vertical = vertical;
    return true;
}

Waves* Waves::clone() const
{
    return create(_duration, _gridSize, _waves, _amplitude, _horizontal, _vertical);
}

void Waves::update(float time)
{
    const float phase = grideffects::wavePhase(time, _waves);
    const float amplitude = _amplitude * _amplitudeRate;
    changeEveryVertex(
        [&](int, int, Vec3& v)
        {
            // The factor 0.01 makes one full wave about 628 units long. The order counts: with
            // both flags set, the y offset is worked out from the x just moved.
            if (_vertical)
                v.x += std::sin(phase + v.y * 0.01f) * amplitude;
            if (_horizontal)
                v.y += std::sin(phase + v.x * 0.01f) * amplitude;
        });
}

} // namespace tesmo
