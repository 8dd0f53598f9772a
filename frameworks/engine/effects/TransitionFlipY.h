#pragma once

#include "effects/TransitionSceneOriented.h"

namespace tesmo
{

// The scenes turn like a card about the horizontal axis: the outgoing one away during the first half, the incoming one in during the second.
class TransitionFlipY : public TransitionSceneOriented
{
public:
    static TransitionFlipY* create(float duration, Scene* scene, Orientation orientation);
    // Orientation::UP_OVER.
    static TransitionFlipY* create(float duration, Scene* scene);

    void onEnter() override;

protected:
    TransitionFlipY() = default;
    ~TransitionFlipY() override = default;
};

} // namespace tesmo
