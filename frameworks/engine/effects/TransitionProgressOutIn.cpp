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
    ProgressTimer* node = centredTimerOf(texture);
    if (node == nullptr)
        return nullptr;
    node->setType(ProgressTimer::Type::BAR);
    node->setMidpoint(Vec2(0.5f, 0.5f));
    node->setBarChangeRate(Vec2(1.0f, 1.0f));
    node->setPercentage(100.0f);
    return node;
}

} // namespace tesmo
