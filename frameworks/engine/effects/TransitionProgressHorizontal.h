#pragma once

#include "effects/TransitionProgress.h"

namespace tesmo
{

// The picture of the outgoing scene shrinks horizontally towards its right edge.
class TransitionProgressHorizontal : public TransitionProgress
{
public:
    static TransitionProgressHorizontal* create(float duration, Scene* scene);

protected:
    TransitionProgressHorizontal() = default;
    ~TransitionProgressHorizontal() override = default;

    ProgressTimer* progressTimerNodeWithRenderTexture(RenderTexture* texture) override;
};

} // namespace tesmo
