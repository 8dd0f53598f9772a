#pragma once

#include "effects/FadeOutUpTiles.h"

namespace tesmo
{

// Fades the tiles out row by row from the top down.
class FadeOutDownTiles : public FadeOutUpTiles
{
public:
    // Null for a grid size no TiledGrid3D can have.
    static FadeOutDownTiles* create(float duration, const Size& gridSize);

    float testFunc(const Size& position, float time) override;
    FadeOutDownTiles* clone() const override;

protected:
    FadeOutDownTiles() = default;
};

} // namespace tesmo
