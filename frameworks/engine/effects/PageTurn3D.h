#pragma once

#include "effects/Grid3DAction.h"

namespace tesmo
{

// Curls the picture like a page turned from its bottom-right corner: the mesh is wrapped
// around a cone whose opening narrows over time. At the end, where the cone has closed, each
// vertex lies at its limit (0, R + ay, 0.5).
class PageTurn3D : public Grid3DAction
{
public:
    // Null for a grid size no Grid3D can have.
    static PageTurn3D* create(float duration, const Size& gridSize);

    PageTurn3D* clone() const override;
    void update(float time) override;

protected:
    PageTurn3D() = default;
};

} // namespace tesmo
