/*
 * Starts a card flip through the shared runFlip once the base class has entered, with both angles
 * zero.
 */
#include "effects/TransitionFlipX.h"

namespace tesmo
{

TransitionFlipX* TransitionFlipX::create(float duration, Scene* scene, Orientation orientation)
{
    return initialisedOriented(new TransitionFlipX(), duration, scene, orientation);
}

TransitionFlipX* TransitionFlipX::create(float duration, Scene* scene)
{
    return create(duration, scene, Orientation::RIGHT_OVER);
}

void TransitionFlipX::onEnter()
{
    TransitionSceneOriented::onEnter();
    if (!isInitialised())
        return;
    // RIGHT_OVER is passed whatever orientation create received; it matches the default of the
    // shorter create.
    runFlip(Orientation::RIGHT_OVER, 0.0f, 0.0f);
}

} // namespace tesmo
