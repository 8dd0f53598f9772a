#pragma once

#include "effects/TransitionSlideInL.h"

namespace tesmo
{

// Both scenes slide up, the incoming one coming in from the bottom, over the other.
class TransitionSlideInB : public TransitionSlideInL
{
public:
    static TransitionSlideInB* create(float duration, Scene* scene);

    ActionInterval* action() override;

protected:
    TransitionSlideInB() = default;
    ~TransitionSlideInB() override = default;

    void sceneOrder() override;
    void initScenes() override;
};

} // namespace tesmo
