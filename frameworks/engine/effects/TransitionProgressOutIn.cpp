/*
 * Shapes the inherited wipe as a full bar timer.
 */
#include "effects/TransitionProgressOutIn.h"

#include "renderer/ProgressTimer.h"

namespace tesmo
{

TransitionProgressOutIn* TransitionProgressOutIn::create(float duration, Scene* scene)
{
    return initialised(new TransitionProgressOutIn(), duration, scene);
}

ProgressTimer* TransitionProgressOutIn::progressTimerNodeWithRenderTexture(RenderTexture* texture)
{
    // The midpoint is the centre and both rates are 1, so width and height shrink together.
    return centredBarTimerOf(texture, Vec2(0.5f, 0.5f), Vec2(1.0f, 1.0f), 100.0f);
}

} // namespace tesmo
