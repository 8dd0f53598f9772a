#pragma once

#include "effects/TransitionProgress.h"

namespace tesmo
{

// The picture of the incoming scene grows from the centre over the outgoing scene.
class TransitionProgressInOut : public TransitionProgress
{
public:
    static TransitionProgressInOut* create(float duration, Scene* scene);

protected:
    TransitionProgressInOut() = default;
    ~TransitionProgressInOut() override = default;

    ProgressTimer* progressTimerNodeWithRenderTexture(RenderTexture* texture) override;
    void sceneOrder() override;
    // Photograph the incoming scene and grow it, 0 to 100 percent.
    void setupTransition() override;
};

} // namespace tesmo
