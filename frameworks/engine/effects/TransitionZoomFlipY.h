#pragma once

#include "effects/TransitionSceneOriented.h"

namespace tesmo
{

// A card flip about the horizontal axis in which the scenes also shrink to half size and grow back.
class TransitionZoomFlipY : public TransitionSceneOriented
{
public:
    static TransitionZoomFlipY* create(float duration, Scene* scene, Orientation orientation);
    // Orientation::UP_OVER.
    static TransitionZoomFlipY* create(float duration, Scene* scene);

    void onEnter() override;

protected:
    TransitionZoomFlipY() = default;
    ~TransitionZoomFlipY() override = default;
};

} // namespace tesmo
