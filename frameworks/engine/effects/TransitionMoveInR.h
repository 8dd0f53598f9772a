#pragma once

#include "effects/TransitionMoveInL.h"

namespace tesmo
{

// The incoming scene moves in from the right over the outgoing one.
class TransitionMoveInR : public TransitionMoveInL
{
public:
    static TransitionMoveInR* create(float duration, Scene* scene);

protected:
    TransitionMoveInR() = default;
    ~TransitionMoveInR() override = default;

    void initScenes() override;
};

} // namespace tesmo
