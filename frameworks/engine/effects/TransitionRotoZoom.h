#pragma once

#include "effects/TransitionScene.h"

namespace tesmo
{

// The outgoing scene shrinks away spinning; then the incoming one grows back spinning.
class TransitionRotoZoom : public TransitionScene
{
public:
    static TransitionRotoZoom* create(float duration, Scene* scene);

    void onEnter() override;

protected:
    TransitionRotoZoom() = default;
    ~TransitionRotoZoom() override = default;
};

} // namespace tesmo
