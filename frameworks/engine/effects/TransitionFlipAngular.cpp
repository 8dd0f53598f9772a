/*
 * Starts a card flip through the shared runFlip once the base class has entered, using tilted
 * angles.
 */
#include "effects/TransitionFlipAngular.h"

namespace tesmo
{

TransitionFlipAngular* TransitionFlipAngular::create(float duration, Scene* scene, Orientation orientation)
{
    return initialisedOriented(new TransitionFlipAngular(), duration, scene, orientation);
}

TransitionFlipAngular* TransitionFlipAngular::create(float duration, Scene* scene)
{
    return create(duration, scene, Orientation::RIGHT_OVER);
}

void TransitionFlipAngular::onEnter()
{
    TransitionSceneOriented::onEnter();
    if (!isInitialised())
        return;
    // The opposite angles, -45 and 45, are what set this flip apart from the X flip, which passes
    // zeros.
    runFlip(Orientation::RIGHT_OVER, -45.0f, 45.0f);
}

} // namespace tesmo
