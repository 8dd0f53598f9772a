#pragma once

#include "effects/TransitionEaseScene.h"
#include "effects/TransitionScene.h"

namespace tesmo
{

// The incoming scene moves in from the left over the outgoing one, which stays.
class TransitionMoveInL : public TransitionScene, public TransitionEaseScene
{
public:
    static TransitionMoveInL* create(float duration, Scene* scene);

    // A move of the incoming scene to the origin over the duration.
    virtual ActionInterval* action();
    ActionInterval* easeActionWithAction(ActionInterval* action) override;

    void onEnter() override;

protected:
    TransitionMoveInL() = default;
    ~TransitionMoveInL() override = default;

    // Puts the incoming scene at its start.
    virtual void initScenes();
};

} // namespace tesmo
