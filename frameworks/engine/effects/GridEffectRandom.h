#pragma once

#include "effects/Quad3.h"

#include <vector>

namespace tesmo::grideffects
{

// (rand() mod 2·range) − range with the remainder of signed division, 2·range taken in 64
// bits; a range of 0 shakes nothing and draws no number.
float shakeOffset(int range);

// Shakes the tile's corners: the x of every corner in tile order, then their y, then, when
// asked, their z.
void shakeTile(Quad3& tile, int range, bool shakeZ);

// Exchanges each element, from the last down, with one drawn by rand() among those before it.
void shuffle(std::vector<unsigned int>& values);

// Every phase of the waving effects: π·t·count·2.
float wavePhase(float time, unsigned int count);

} // namespace tesmo::grideffects
