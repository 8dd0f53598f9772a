/*
 * Sways the inner vertices of a mesh along x and y with sine waves. Each update derives one phase
 * from the time and the wave count, and every vertex shifts it by its own coordinates, so the
 * wobble travels across the picture.
 */
#include "effects/Liquid.h"

#include "effects/GridEffectRandom.h"

#include <cmath>

namespace tesmo
{

Liquid* Liquid::create(float duration, const Size& gridSize, unsigned int waves, float amplitude)
{
    auto* action = new Liquid();
    return autoreleasedIfInitialised(action, action->initWithDuration(duration, gridSize, waves, amplitude));
}

bool Liquid::initWithDuration(float duration, const Size& gridSize, unsigned int waves, float amplitude)
{
    if (!GridAction::initWithDuration(duration, gridSize))
        return false;
    _waves = waves;
    _amplitude = amplitude;
    _amplitudeRate = 1.0f;
    return true;
}

Liquid* Liquid::clone() const
{
    return create(_duration, _gridSize, _waves, _amplitude);
}

void Liquid::update(float time)
{
    Grid3D* grid = animatedMesh();
    if (grid == nullptr)
        return;
    const float phase = grideffects::wavePhase(time, _waves);
    const float amplitude = _amplitude * _amplitudeRate;
    const int columns = static_cast<int>(_gridSize.width);
    const int rows = static_cast<int>(_gridSize.height);
    // Both loops skip the first and last index to leave the border alone: a 4 by 3 grid moves 6 of
    // its 20 vertices, and a grid one cell wide or high moves none.
    for (int i = 1; i < columns; ++i)
    {
        for (int j = 1; j < rows; ++j)
        {
            const Vec2 position(static_cast<float>(i), static_cast<float>(j));
            // Starting from the undeformed vertex keeps the offsets from adding up from one update
            // to the next.
            Vec3 v = grid->getOriginalVertex(position);
            // Points 100 units apart differ by one radian. At time 0 with amplitude 10, x = 100
            // moves by about 8.4.
            v.x += std::sin(phase + v.x * 0.01f) * amplitude;
            v.y += std::sin(phase + v.y * 0.01f) * amplitude;
            grid->setVertex(position, v);
        }
    }
}

} // namespace tesmo
