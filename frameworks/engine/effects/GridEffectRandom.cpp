/*
 * Supplies the random draws and the wave phase that grid effects share. The draws come from
 * std::rand, so the order of the calls decides which corner or element gets which number.
 */
#include "effects/GridEffectRandom.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace tesmo::grideffects
{

float shakeOffset(int range)
{
    // A zero range would make the remainder below divide by zero.
    if (range == 0)
        return 0.0f;
    const int64_t span = 2 * static_cast<int64_t>(range);
    const int64_t drawn = static_cast<int64_t>(std::rand()) % span;
    // A range of 3 draws 0 to 5 and so returns -3 to 2.
    return static_cast<float>(drawn - range);
}

void shakeTile(Quad3& tile, int range, bool shakeZ)
{
    Vec3* corners[4] = {&tile.bl, &tile.br, &tile.tl, &tile.tr};
    for (Vec3* corner : corners)
        corner->x += shakeOffset(range);
    for (Vec3* corner : corners)
        corner->y += shakeOffset(range);
    if (!shakeZ)
        return;
    for (Vec3* corner : corners)
        corner->z += shakeOffset(range);
}

void shuffle(std::vector<unsigned int>& values)
{
    for (size_t i = values.size(); i-- > 0;)
    {
        // k can equal i, so an element may stay where it is.
        const size_t k = static_cast<size_t>(std::rand()) % (i + 1);
        std::swap(values[i], values[k]);
    }
}

float wavePhase(float time, unsigned int count)
{
    return static_cast<float>(M_PI) * time * static_cast<float>(count) * 2.0f;
}

} // namespace tesmo::grideffects
