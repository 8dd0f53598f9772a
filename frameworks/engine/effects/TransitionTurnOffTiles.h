#pragma once

#include "effects/TransitionTiledOutScene.h"

namespace tesmo
{

// The outgoing scene's tiles switch off in a random order, uncovering the incoming scene.
class TransitionTurnOffTiles : public TransitionTiledOutScene
{
public:
    static TransitionTurnOffTiles* create(float duration, Scene* scene);

protected:
    TransitionTurnOffTiles() = default;
    ~TransitionTurnOffTiles() override = default;

    ActionInterval* outSceneTilesAction(const Size& size) override;
};

} // namespace tesmo
