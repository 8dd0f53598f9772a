/*
 * Starts runZoomFlip with both angles 0 once the base class has entered. The orientation given to
 * create goes to initialisedOriented; onEnter passes a fixed RIGHT_OVER.
 */
#include "effects/TransitionZoomFlipX.h"

namespace tesmo
{

TransitionZoomFlipX* TransitionZoomFlipX::create(float duration, Scene* scene, Orientation orientation)
{
    return initialisedOriented(new TransitionZoomFlipX(), duration, scene, orientation);
}

TransitionZoomFlipX* TransitionZoomFlipX::create(float duration, Scene* scene)
{
    return create(duration, scene, Orientation::RIGHT_OVER);
}

void TransitionZoomFlipX::onEnter()
{
    TransitionSceneOriented::onEnter();
    if (!isInitialised())
        return;
    runZoomFlip(Orientation::RIGHT_OVER, 0.0f, 0.0f);
}

} // namespace tesmo
