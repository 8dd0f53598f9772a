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
    ProgressTimer* node = centredTimerOf(texture);
    if (node == nullptr)
        return nullptr;
    node->setType(ProgressTimer::Type::RADIAL);
    node->setReverseDirection(true);
    node->setPercentage(100.0f);
    return node;
}

} // namespace tesmo
