/*
 * Shapes the inherited wipe as a reversed radial timer, so the falling percentage sweeps the
 * opposite way to the counter-clockwise variant.
 */
#include "effects/TransitionProgressRadialCW.h"

#include "renderer/ProgressTimer.h"

namespace tesmo
{

TransitionProgressRadialCW* TransitionProgressRadialCW::create(float duration, Scene* scene)
{
    return initialised(new TransitionProgressRadialCW(), duration, scene);
}

ProgressTimer* TransitionProgressRadialCW::progressTimerNodeWithRenderTexture(RenderTexture* texture)
{
    return centredRadialTimerOf(texture, true);
}

} // namespace tesmo
