#pragma once

#include "effects/Grid3DAction.h"

namespace tesmo
{

// Flips the picture around its vertical axis, on a grid of one cell.
class FlipX3D : public Grid3DAction
{
public:
    static FlipX3D* create(float duration);

    // False for any grid size but 1 by 1.
    virtual bool initWithSize(const Size& gridSize, float duration);

    FlipX3D* clone() const override;
    void update(float time) override;

protected:
    FlipX3D() = default;
};

} // namespace tesmo
