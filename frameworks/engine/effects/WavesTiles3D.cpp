/*
 * Gives each tile one height from a sine of its position and a phase made from the time and the
 * wave count. A clone starts with an amplitude rate of 1.
 */
#include "effects/WavesTiles3D.h"

#include "effects/GridEffectRandom.h"

#include <cmath>

namespace tesmo
{

WavesTiles3D* WavesTiles3D::create(float duration, const Size& gridSize, unsigned int waves, float amplitude)
{
    auto* action = new WavesTiles3D();
    return autoreleasedIfInitialised(action, action->initWithDuration(duration, gridSize, waves, amplitude));
}

bool WavesTiles3D::initWithDuration(float duration, const Size& gridSize, unsigned int waves, float amplitude)
{
    if (!GridAction::initWithDuration(duration, gridSize))
        return false;
    _waves = waves;
    _amplitude = amplitude;
    _amplitudeRate = 1.0f;
    return true;
}

WavesTiles3D* WavesTiles3D::clone() const
{
    return create(_duration, _gridSize, _waves, _amplitude);
}

void WavesTiles3D::update(float time)
{
    const float phase = grideffects::wavePhase(time, _waves);
    const float amplitude = _amplitude * _amplitudeRate;
    changeEveryTile(
        [&](int, int, Quad3& tile)
        {
            // Worked out once, from bl, and assigned to all four corners, so a tile stays level
            // and neighbours may part. It replaces the old z and adds nothing to it.
            const float z = std::sin(phase + (tile.bl.x + tile.bl.y) * 0.01f) * amplitude;
            tile.bl.z = z;
            tile.br.z = z;
            tile.tl.z = z;
            tile.tr.z = z;
        });
}

} // namespace tesmo
