#pragma once

#include "effects/TransitionProgress.h"

namespace tesmo
{

// The picture of the outgoing scene shrinks towards the centre.
class TransitionProgressOutIn : public TransitionProgress
{
public:
    static TransitionProgressOutIn* create(float duration, Scene* scene);

protected:
    TransitionProgressOutIn() = default;
    ~TransitionProgressOutIn() override = default;

    ProgressTimer* progressTimerNodeWithRenderTexture(RenderTexture* texture) override;
};

} // namespace tesmo
