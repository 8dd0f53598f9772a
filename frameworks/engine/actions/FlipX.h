#pragma once

#include "actions/ActionInstant.h"

namespace tesmo
{

// Mirrors its target, a sprite, horizontally (or takes the mirroring back off).
class FlipX : public ActionInstant
{
public:
    static FlipX* create(bool flipX);

    FlipX* clone() const override;
    FlipX* reverse() const override;
    // Only a Sprite can be flipped: any other node is left as it is.
    void update(float time) override;

protected:
    FlipX() = default;

private:
    bool _flipX = false;
};

} // namespace tesmo
