#pragma once

#include "effects/TiledGrid3DAction.h"

namespace tesmo
{

// Shatters the tiles once: the first update offsets every corner by a random amount within the
// range, and the tiles stay so for the object's life, also after a new start.
class ShatteredTiles3D : public TiledGrid3DAction
{
public:
    // Null for a grid size no TiledGrid3D can have.
    static ShatteredTiles3D* create(float duration, const Size& gridSize, int range, bool shatterZ);

    ShatteredTiles3D* clone() const override;
    void update(float time) override;

protected:
    ShatteredTiles3D() = default;
    bool initWithDuration(float duration, const Size& gridSize, int range, bool shatterZ);

    int _randrange = 0;
    bool _once = false;
    bool _shatterZ = false;
};

} // namespace tesmo
