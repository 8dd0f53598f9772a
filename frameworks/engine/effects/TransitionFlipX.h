#pragma once

#include "effects/TransitionSceneOriented.h"

namespace tesmo
{

// The scenes turn like a card about the vertical axis: the outgoing one away during the first half, the incoming one in during the second.
class TransitionFlipX : public TransitionSceneOriented
{
public:
    static TransitionFlipX* create(float duration, Scene* scene, Orientation orientation);
    // Orientation::RIGHT_OVER.
    static TransitionFlipX* create(float duration, Scene* scene);

    void onEnter() override;

protected:
    TransitionFlipX() = default;
    ~TransitionFlipX() override = default;
};

} // namespace tesmo
