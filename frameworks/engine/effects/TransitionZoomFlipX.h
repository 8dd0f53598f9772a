#pragma once

#include "effects/TransitionSceneOriented.h"

namespace tesmo
{

// A card flip about the vertical axis in which the scenes also shrink to half size and grow back.
class TransitionZoomFlipX : public TransitionSceneOriented
{
public:
    static TransitionZoomFlipX* create(float duration, Scene* scene, Orientation orientation);
    // Orientation::RIGHT_OVER.
    static TransitionZoomFlipX* create(float duration, Scene* scene);

    void onEnter() override;

protected:
    TransitionZoomFlipX() = default;
    ~TransitionZoomFlipX() override = default;
};

} // namespace tesmo
