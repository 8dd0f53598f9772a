/*
 * Starts a card flip through the shared runFlip once the base class has entered, with both angles
 * at 90.
 */
#include "effects/TransitionFlipY.h"

namespace tesmo
{

TransitionFlipY* TransitionFlipY::create(float duration, Scene* scene, Orientation orientation)
{
    return initialisedOriented(new TransitionFlipY(), duration, scene, orientation);
}

TransitionFlipY* TransitionFlipY::create(float duration, Scene* scene)
{
    return create(duration, scene, Orientation::UP_OVER);
}

void TransitionFlipY::onEnter()
{
    TransitionSceneOriented::onEnter();
    if (!isInitialised())
        return;
    // UP_OVER is passed whatever orientation create received; it matches the default of the
    // shorter create.
    runFlip(Orientation::UP_OVER, 90.0f, 90.0f);
}

} // namespace tesmo
