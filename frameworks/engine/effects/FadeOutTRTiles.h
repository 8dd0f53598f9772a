#pragma once

#include "effects/TiledGrid3DAction.h"

namespace tesmo
{

// Fades the tiles out from the bottom-left corner towards the top-right: each tile shrinks
// towards its middle, then vanishes, as testFunc says for its position and the time.
class FadeOutTRTiles : public TiledGrid3DAction
{
public:
    // Null for a grid size no TiledGrid3D can have.
    static FadeOutTRTiles* create(float duration, const Size& gridSize);

    // How much of the tile (width column, height row) shows at the time: 0 off, 1 or more
    // whole, in between shrunk.
    virtual float testFunc(const Size& position, float time);
    // Shrinks the tile towards its middle by the part of it that no longer shows.
    virtual void transformTile(const Vec2& position, float distance);
    // The undeformed tile; nothing before a start or outside the grid.
    void turnOnTile(const Vec2& position);
    // A tile of zeros, which draws nothing; nothing before a start or outside the grid.
    void turnOffTile(const Vec2& position);

    FadeOutTRTiles* clone() const override;
    void update(float time) override;

protected:
    FadeOutTRTiles() = default;
};

} // namespace tesmo
