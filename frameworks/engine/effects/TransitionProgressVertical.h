#pragma once

#include "effects/TransitionProgress.h"

namespace tesmo
{

// The picture of the outgoing scene shrinks vertically towards its bottom edge.
class TransitionProgressVertical : public TransitionProgress
{
public:
    static TransitionProgressVertical* create(float duration, Scene* scene);

protected:
    TransitionProgressVertical() = default;
    ~TransitionProgressVertical() override = default;

    ProgressTimer* progressTimerNodeWithRenderTexture(RenderTexture* texture) override;
};

} // namespace tesmo
