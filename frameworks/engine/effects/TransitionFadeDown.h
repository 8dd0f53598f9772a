#pragma once

#include "effects/TransitionFadeTR.h"

namespace tesmo
{

// The outgoing scene's tiles fade out from the top downwards.
class TransitionFadeDown : public TransitionFadeTR
{
public:
    static TransitionFadeDown* create(float duration, Scene* scene);

    ActionInterval* actionWithSize(const Size& size) override;

protected:
    TransitionFadeDown() = default;
    ~TransitionFadeDown() override = default;
};

} // namespace tesmo
