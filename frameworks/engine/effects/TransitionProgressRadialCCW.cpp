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
    ProgressTimer* node = centredTimerOf(texture);
    if (node == nullptr)
        return nullptr;
    node->setType(ProgressTimer::Type::RADIAL);
    node->setReverseDirection(false);
    node->setPercentage(100.0f);
    return node;
}

} // namespace tesmo
