#pragma once

#include "effects/TransitionScene.h"

namespace tesmo
{

// The outgoing scene shrinks and jumps away; the incoming one jumps in and grows.
class TransitionJumpZoom : public TransitionScene
{
public:
    static TransitionJumpZoom* create(float duration, Scene* scene);

    void onEnter() override;

protected:
    TransitionJumpZoom() = default;
    ~TransitionJumpZoom() override = default;
};

} // namespace tesmo
