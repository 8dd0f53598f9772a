/*
 * Reverses the base wipe by picturing the incoming scene and running the percentage up, with a bar
 * timer that starts empty.
 */
#include "effects/TransitionProgressInOut.h"

#include "renderer/ProgressTimer.h"

namespace tesmo
{

TransitionProgressInOut* TransitionProgressInOut::create(float duration, Scene* scene)
{
    return initialised(new TransitionProgressInOut(), duration, scene);
}

ProgressTimer* TransitionProgressInOut::progressTimerNodeWithRenderTexture(RenderTexture* texture)
{
    return centredBarTimerOf(texture, Vec2(0.5f, 0.5f), Vec2(1.0f, 1.0f), 0.0f);
}

void TransitionProgressInOut::sceneOrder()
{
    _isInSceneOnTop = false;
}

void TransitionProgressInOut::setupTransition()
{
    // The range starts at the same 0 given to the timer; the two must change together.
    _sceneToBeModified = _inScene;
    _from = 0.0f;
    _to = 100.0f;
}

} // namespace tesmo
