/*
 * Gives the base transition a bar timer over the outgoing picture, whose second vector, (0, 1),
 * confines the change to the vertical axis.
 */
#include "effects/TransitionProgressVertical.h"

#include "renderer/ProgressTimer.h"

namespace tesmo
{

TransitionProgressVertical* TransitionProgressVertical::create(float duration, Scene* scene)
{
    return initialised(new TransitionProgressVertical(), duration, scene);
}

ProgressTimer* TransitionProgressVertical::progressTimerNodeWithRenderTexture(RenderTexture* texture)
{
    return centredBarTimerOf(texture, Vec2(0.0f, 0.0f), Vec2(0.0f, 1.0f), 100.0f);
}

} // namespace tesmo
