/*
 * Lifts tiles along z in a chequerboard, one half of the board moving against the other. Each
 * update works out two lifts from the time, the jump count and the scaled amplitude, then a single
 * pass over the tiles adds one or the other.
 */
#include "effects/JumpTiles3D.h"

#include "effects/GridEffectRandom.h"

#include <cmath>

namespace tesmo
{

JumpTiles3D* JumpTiles3D::create(float duration, const Size& gridSize, unsigned int jumps, float amplitude)
{
    auto* action = new JumpTiles3D();
    return autoreleasedIfInitialised(action, action->initWithDuration(duration, gridSize, jumps, amplitude));
}

bool JumpTiles3D::initWithDuration(float duration, const Size& gridSize, unsigned int jumps, float amplitude)
{
    if (!GridAction::initWithDuration(duration, gridSize))
        return false;
    _jumps = jumps;
    _amplitude = amplitude;
    _amplitudeRate = 1.0f;
    return true;
}

JumpTiles3D* JumpTiles3D::clone() const
{
    // The amplitude rate is not passed on, so the copy starts again at 1.
    return create(_duration, _gridSize, _jumps, _amplitude);
}

void JumpTiles3D::update(float time)
{
    const float amplitude = _amplitude * _amplitudeRate;
    const float even = std::sin(grideffects::wavePhase(time, _jumps)) * amplitude;
    // The added 1 shifts the phase by half a turn, which reverses the sign. With 2 jumps and
    // amplitude 10, time 0.125 gives even 10 and odd -10.
    const float odd =
        std::sin(static_cast<float>(M_PI) * (time * static_cast<float>(_jumps) * 2.0f + 1.0f)) * amplitude;
    changeEveryTile(
        [&](int i, int j, Quad3& tile)
        {
            // Tiles that share an edge differ by one in i + j, so they get opposite lifts. All
            // four corners take the same one, which keeps the tile's shape.
            const float lift = (i + j) % 2 == 0 ? even : odd;
            tile.bl.z += lift;
            tile.br.z += lift;
            tile.tl.z += lift;
            tile.tr.z += lift;
        });
}

} // namespace tesmo
