#pragma once

#include "effects/TiledGrid3DAction.h"

namespace tesmo
{

// Shakes every tile's corners by random offsets within the range, drawn anew each frame.
class ShakyTiles3D : public TiledGrid3DAction
{
public:
    // Null for a grid size no TiledGrid3D can have.
    static ShakyTiles3D* create(float duration, const Size& gridSize, int range, bool shakeZ);

    ShakyTiles3D* clone() const override;
    void update(float time) override;

protected:
    ShakyTiles3D() = default;
    bool initWithDuration(float duration, const Size& gridSize, int range, bool shakeZ);

    int _randrange = 0;
    bool _shakeZ = false;
};

} // namespace tesmo
