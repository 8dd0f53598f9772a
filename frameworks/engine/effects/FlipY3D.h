#pragma once

#include "effects/FlipX3D.h"

namespace tesmo
{

// Flips the picture around its horizontal axis, on a grid of one cell.
class FlipY3D : public FlipX3D
{
public:
    static FlipY3D* create(float duration);

    FlipY3D* clone() const override;
    void update(float time) override;

protected:
    FlipY3D() = default;
};

} // namespace tesmo
