#pragma once

#include "effects/TransitionProgress.h"

namespace tesmo
{

// The picture of the outgoing scene is swept away around the centre, clockwise.
class TransitionProgressRadialCW : public TransitionProgress
{
public:
    static TransitionProgressRadialCW* create(float duration, Scene* scene);

protected:
    TransitionProgressRadialCW() = default;
    ~TransitionProgressRadialCW() override = default;

    ProgressTimer* progressTimerNodeWithRenderTexture(RenderTexture* texture) override;
};

} // namespace tesmo
