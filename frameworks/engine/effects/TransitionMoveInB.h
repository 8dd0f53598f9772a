#pragma once

#include "effects/TransitionMoveInL.h"

namespace tesmo
{

// The incoming scene moves in from the bottom over the outgoing one.
class TransitionMoveInB : public TransitionMoveInL
{
public:
    static TransitionMoveInB* create(float duration, Scene* scene);

protected:
    TransitionMoveInB() = default;
    ~TransitionMoveInB() override = default;

    void initScenes() override;
};

} // namespace tesmo
