#pragma once

#include "effects/TransitionProgress.h"

namespace tesmo
{

// The picture of the outgoing scene is swept away around the centre, counter-clockwise.
class TransitionProgressRadialCCW : public TransitionProgress
{
public:
    static TransitionProgressRadialCCW* create(float duration, Scene* scene);

protected:
    TransitionProgressRadialCCW() = default;
    ~TransitionProgressRadialCCW() override = default;

    ProgressTimer* progressTimerNodeWithRenderTexture(RenderTexture* texture) override;
};

} // namespace tesmo
