#pragma once

#include "effects/TransitionMoveInL.h"

namespace tesmo
{

// The incoming scene moves in from the top over the outgoing one.
class TransitionMoveInT : public TransitionMoveInL
{
public:
    static TransitionMoveInT* create(float duration, Scene* scene);

protected:
    TransitionMoveInT() = default;
    ~TransitionMoveInT() override = default;

    void initScenes() override;
};

} // namespace tesmo
