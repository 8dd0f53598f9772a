#pragma once

#include "effects/TransitionSceneOriented.h"

namespace tesmo
{

// The scenes turn like a card about a diagonal axis: the outgoing one away during the first half, the incoming one in during the second.
class TransitionFlipAngular : public TransitionSceneOriented
{
public:
    static TransitionFlipAngular* create(float duration, Scene* scene, Orientation orientation);
    // Orientation::RIGHT_OVER.
    static TransitionFlipAngular* create(float duration, Scene* scene);

    void onEnter() override;

protected:
    TransitionFlipAngular() = default;
    ~TransitionFlipAngular() override = default;
};

} // namespace tesmo
