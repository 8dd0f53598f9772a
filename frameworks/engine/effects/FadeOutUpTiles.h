#pragma once

#include "effects/FadeOutTRTiles.h"

namespace tesmo
{

// Fades the tiles out row by row from the bottom up; tiles shrink in height only.
class FadeOutUpTiles : public FadeOutTRTiles
{
public:
    // Null for a grid size no TiledGrid3D can have.
    static FadeOutUpTiles* create(float duration, const Size& gridSize);

    float testFunc(const Size& position, float time) override;
    void transformTile(const Vec2& position, float distance) override;
    FadeOutUpTiles* clone() const override;

protected:
    FadeOutUpTiles() = default;
};

} // namespace tesmo
