#pragma once

#include "effects/Grid3DAction.h"

namespace tesmo
{

// Shakes every vertex by a random offset within the range, drawn anew each frame from rand.
class Shaky3D : public Grid3DAction
{
public:
    // Null for a grid size no Grid3D can have.
    static Shaky3D* create(float duration, const Size& gridSize, int range, bool shakeZ);

    Shaky3D* clone() const override;
    void update(float time) override;

protected:
    Shaky3D() = default;
    bool initWithDuration(float duration, const Size& gridSize, int range, bool shakeZ);

    int _randrange = 0;
    bool _shakeZ = false;
};

} // namespace tesmo
