#pragma once

#include "effects/TransitionFadeTR.h"

namespace tesmo
{

// The outgoing scene's tiles fade out from the top-right towards the bottom-left corner.
class TransitionFadeBL : public TransitionFadeTR
{
public:
    static TransitionFadeBL* create(float duration, Scene* scene);

    ActionInterval* actionWithSize(const Size& size) override;

protected:
    TransitionFadeBL() = default;
    ~TransitionFadeBL() override = default;
};

} // namespace tesmo
