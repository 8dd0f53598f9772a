#pragma once

#include "actions/ActionInstant.h"

namespace tesmo
{

// Mirrors its target, a sprite, vertically (or takes the mirroring back off).
class FlipY : public ActionInstant
{
public:
    static FlipY* create(bool flipY);

    FlipY* clone() const override;
    FlipY* reverse() const override;
    // Only a Sprite can be flipped: any other node is left as it is.
    void update(float time) override;

protected:
    FlipY() = default;

private:
    bool _flipY = false;
};

} // namespace tesmo
