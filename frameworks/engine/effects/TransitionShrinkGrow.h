#pragma once

#include "effects/TransitionEaseScene.h"
#include "effects/TransitionScene.h"

namespace tesmo
{

// The outgoing scene shrinks towards its left third while the incoming one grows from its
// right third.
class TransitionShrinkGrow : public TransitionScene, public TransitionEaseScene
{
public:
    static TransitionShrinkGrow* create(float duration, Scene* scene);

    ActionInterval* easeActionWithAction(ActionInterval* action) override;

    void onEnter() override;

protected:
    TransitionShrinkGrow() = default;
    ~TransitionShrinkGrow() override = default;
};

} // namespace tesmo
