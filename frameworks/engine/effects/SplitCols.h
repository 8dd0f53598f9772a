#pragma once

#include "effects/TiledGrid3DAction.h"

namespace tesmo
{

// Slides the columns apart, even columns down and odd columns up, by up to the window's height.
class SplitCols : public TiledGrid3DAction
{
public:
    // On a grid of cols by 1; null for a count of 0 or one too large for a TiledGrid3D.
    static SplitCols* create(float duration, unsigned int cols);

    void startWithTarget(Node* target) override;
    SplitCols* clone() const override;
    void update(float time) override;

protected:
    SplitCols() = default;
    bool initWithDuration(float duration, unsigned int cols);

    unsigned int _cols = 0;
    Size _winSize;
};

} // namespace tesmo
