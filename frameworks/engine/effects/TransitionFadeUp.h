#pragma once

#include "effects/TransitionFadeTR.h"

namespace tesmo
{

// The outgoing scene's tiles fade out from the bottom upwards.
class TransitionFadeUp : public TransitionFadeTR
{
public:
    static TransitionFadeUp* create(float duration, Scene* scene);

    ActionInterval* actionWithSize(const Size& size) override;

protected:
    TransitionFadeUp() = default;
    ~TransitionFadeUp() override = default;
};

} // namespace tesmo
