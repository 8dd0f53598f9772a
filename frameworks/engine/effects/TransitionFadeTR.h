#pragma once

#include "effects/TransitionTiledOutScene.h"

namespace tesmo
{

// The outgoing scene's tiles fade out from the bottom-left towards the top-right corner,
// uncovering the incoming scene.
class TransitionFadeTR : public TransitionTiledOutScene
{
public:
    static TransitionFadeTR* create(float duration, Scene* scene);

    // The tile fade over the whole duration on a grid of that size.
    virtual ActionInterval* actionWithSize(const Size& size);

protected:
    TransitionFadeTR() = default;
    ~TransitionFadeTR() override = default;

    ActionInterval* outSceneTilesAction(const Size& size) override;
};

} // namespace tesmo
