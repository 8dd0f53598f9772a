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
    ProgressTimer* node = centredTimerOf(texture);
    if (node == nullptr)
        return nullptr;
    node->setType(ProgressTimer::Type::BAR);
    node->setMidpoint(Vec2(1.0f, 0.0f));
    node->setBarChangeRate(Vec2(1.0f, 0.0f));
    node->setPercentage(100.0f);
    return node;
}

} // namespace tesmo
