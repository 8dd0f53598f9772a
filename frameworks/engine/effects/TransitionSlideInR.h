#pragma once

#include "effects/TransitionSlideInL.h"

namespace tesmo
{

// Both scenes slide to the left, the incoming one coming in from the right, over the other.
class TransitionSlideInR : public TransitionSlideInL
{
public:
    static TransitionSlideInR* create(float duration, Scene* scene);

    ActionInterval* action() override;

protected:
    TransitionSlideInR() = default;
    ~TransitionSlideInR() override = default;

    void sceneOrder() override;
    void initScenes() override;
};

} // namespace tesmo
