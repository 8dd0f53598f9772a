/*
 * Rotates grid vertices about _position by an angle that swings with time and grows with the
 * distance from the grid's middle. The setters take effect at the next update; a clone starts with
 * an amplitude rate of 1.
 */
#include "effects/Twirl.h"

#include "effects/GridEffectRandom.h"

#include <cmath>

namespace tesmo
{

Twirl* Twirl::create(float duration, const Size& gridSize, Vec2 position, unsigned int twirls,
                     float amplitude)
{
    auto* action = new Twirl();
    return autoreleasedIfInitialised(
        action, action->initWithDuration(duration, gridSize, position, twirls, amplitude));
}

bool Twirl::initWithDuration(float duration, const Size& gridSize, const Vec2& position, unsigned int twirls,
                             float amplitude)
{
    if (!GridAction::initWithDuration(duration, gridSize))
        return false;
    _position = position;
    _twirls = twirls;
    _amplitude = amplitude;
    _amplitudeRate = 1.0f;
    return true;
}

Twirl* Twirl::clone() const
{
    return create(_duration, _gridSize, _position, _twirls, _amplitude);
}

void Twirl::update(float time)
{
    const Vec2 centre = _position;
    const float phase = grideffects::wavePhase(time, _twirls);
    const float amplitude = _amplitude * _amplitudeRate;
    // The cosine of a quarter turn plus the phase is minus its sine, so a phase of 0 leaves the
    // picture untwisted.
    const float turn = std::cos(static_cast<float>(M_PI) / 2.0f + phase) * 0.1f * amplitude;
    const float middleX = _gridSize.width / 2.0f;
    const float middleY = _gridSize.height / 2.0f;
    changeEveryVertex(
        [&](int i, int j, Vec3& v)
        {
            // Measured in grid cells from the grid's middle, not from _position.
            const float r = Vec2(static_cast<float>(i) - middleX, static_cast<float>(j) - middleY).length();
            const float a = r * turn;
            // Both offsets are taken before v changes, as each new coordinate needs both.
            const float dx = v.x - centre.x;
            const float dy = v.y - centre.y;
            v.x = centre.x + std::sin(a) * dy + std::cos(a) * dx;
            v.y = centre.y + std::cos(a) * dy - std::sin(a) * dx;
        });
}

} // namespace tesmo
