#pragma once

#include "editor-support/studio/timeline/SkewFrame.h"

namespace studio::timeline
{

// Sets the node's rotation-skew angles; its two values are the skew frame's.
class RotationSkewFrame : public SkewFrame
{
public:
    static RotationSkewFrame* create();
    RotationSkewFrame() = default;

    void onEnter(Frame* nextFrame) override;
    void apply(float percent) override;
    Frame* clone() override;
};

} // namespace studio::timeline
