#pragma once

#include "effects/FadeOutTRTiles.h"

namespace tesmo
{

// Fades the tiles out from the top-right corner towards the bottom-left.
class FadeOutBLTiles : public FadeOutTRTiles
{
public:
    // Null for a grid size no TiledGrid3D can have.
    static FadeOutBLTiles* create(float duration, const Size& gridSize);

    float testFunc(const Size& position, float time) override;
    FadeOutBLTiles* clone() const override;

protected:
    FadeOutBLTiles() = default;
};

} // namespace tesmo
