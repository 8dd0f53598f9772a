#pragma once

#include "effects/TransitionSceneOriented.h"

namespace tesmo
{

// A card flip about a diagonal axis in which the scenes also shrink to half size and grow back.
class TransitionZoomFlipAngular : public TransitionSceneOriented
{
public:
    static TransitionZoomFlipAngular* create(float duration, Scene* scene, Orientation orientation);
    // Orientation::RIGHT_OVER.
    static TransitionZoomFlipAngular* create(float duration, Scene* scene);

    void onEnter() override;

protected:
    TransitionZoomFlipAngular() = default;
    ~TransitionZoomFlipAngular() override = default;
};

} // namespace tesmo
