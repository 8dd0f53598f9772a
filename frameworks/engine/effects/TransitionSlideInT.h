#pragma once

#include "effects/TransitionSlideInL.h"

namespace tesmo
{

// Both scenes slide down, the incoming one coming in from the top, under the other.
class TransitionSlideInT : public TransitionSlideInL
{
public:
    static TransitionSlideInT* create(float duration, Scene* scene);

    ActionInterval* action() override;

protected:
    TransitionSlideInT() = default;
    ~TransitionSlideInT() override = default;

    void sceneOrder() override;
    void initScenes() override;
};

} // namespace tesmo
