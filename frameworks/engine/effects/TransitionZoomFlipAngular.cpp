/*
 * Starts runZoomFlip with the angles -45 and 45 once the base class has entered. The orientation
 * given to create goes to initialisedOriented, while onEnter passes a fixed RIGHT_OVER.
 */
#include "effects/TransitionZoomFlipAngular.h"

namespace tesmo
{

TransitionZoomFlipAngular* TransitionZoomFlipAngular::create(float duration, Scene* scene, Orientation orientation)
{
    return initialisedOriented(new TransitionZoomFlipAngular(), duration, scene, orientation);
}

TransitionZoomFlipAngular* TransitionZoomFlipAngular::create(float duration, Scene* scene)
{
    return create(duration, scene, Orientation::RIGHT_OVER);
}

void TransitionZoomFlipAngular::onEnter()
{
    TransitionSceneOriented::onEnter();
    if (!isInitialised())
        return;
    runZoomFlip(Orientation::RIGHT_OVER, -45.0f, 45.0f);
}

} // namespace tesmo
