/*
 * Shapes the inherited wipe as a bar timer that starts full.
 */
#include "effects/TransitionProgressHorizontal.h"

#include "renderer/ProgressTimer.h"

namespace tesmo
{

TransitionProgressHorizontal* TransitionProgressHorizontal::create(float duration, Scene* scene)
{
    return initialised(new TransitionProgressHorizontal(), duration, scene);
}

ProgressTimer* TransitionProgressHorizontal::progressTimerNodeWithRenderTexture(RenderTexture* texture)
{
    // A midpoint x of 1 anchors the bar at the right, and the rate (1, 0) changes its width alone.
    return centredBarTimerOf(texture, Vec2(1.0f, 0.0f), Vec2(1.0f, 0.0f), 100.0f);
}

} // namespace tesmo
