#pragma once

#include "effects/TiledGrid3DAction.h"

namespace tesmo
{

// Slides the rows apart sideways, even rows to the left and odd rows to the right, by up to
// the window's width.
class SplitRows : public TiledGrid3DAction
{
public:
    // On a grid of 1 by rows; null for a count of 0 or one too large for a TiledGrid3D.
    static SplitRows* create(float duration, unsigned int rows);

    void startWithTarget(Node* target) override;
    SplitRows* clone() const override;
    void update(float time) override;

protected:
    SplitRows() = default;
    bool initWithDuration(float duration, unsigned int rows);

    unsigned int _rows = 0;
    Size _winSize;
};

} // namespace tesmo
