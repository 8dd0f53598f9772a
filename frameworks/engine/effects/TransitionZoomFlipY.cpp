/*
 * Starts runZoomFlip with both angles 90 once the base class has entered. The orientation given to
 * create goes to initialisedOriented; onEnter passes a fixed UP_OVER.
 */
#include "effects/TransitionZoomFlipY.h"

namespace tesmo
{

TransitionZoomFlipY* TransitionZoomFlipY::create(float duration, Scene* scene, Orientation orientation)
{
    return initialisedOriented(new TransitionZoomFlipY(), duration, scene, orientation);
}

TransitionZoomFlipY* TransitionZoomFlipY::create(float duration, Scene* scene)
{
    return create(duration, scene, Orientation::UP_OVER);
}

void TransitionZoomFlipY::onEnter()
{
    TransitionSceneOriented::onEnter();
    if (!isInitialised())
        return;
    runZoomFlip(Orientation::UP_OVER, 90.0f, 90.0f);
}

} // namespace tesmo
