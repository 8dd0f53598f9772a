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
    ProgressTimer* node = centredTimerOf(texture);
    if (node == nullptr)
        return nullptr;
    node->setType(ProgressTimer::Type::BAR);
    node->setMidpoint(Vec2(0.0f, 0.0f));
    node->setBarChangeRate(Vec2(0.0f, 1.0f));
    node->setPercentage(100.0f);
    return node;
}

} // namespace tesmo
