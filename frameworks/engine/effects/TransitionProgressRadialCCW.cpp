/*
 * Shapes the inherited wipe as a radial timer without reversal; as the percentage falls, the edge
 * retreats against the filling direction.
 */
#include "effects/TransitionProgressRadialCCW.h"

#include "renderer/ProgressTimer.h"

namespace tesmo
{

TransitionProgressRadialCCW* TransitionProgressRadialCCW::create(float duration, Scene* scene)
{
    return initialised(new TransitionProgressRadialCCW(), duration, scene);
}

ProgressTimer* TransitionProgressRadialCCW::progressTimerNodeWithRenderTexture(RenderTexture* texture)
{
    return centredRadialTimerOf(texture, false);
}

} // namespace tesmo
