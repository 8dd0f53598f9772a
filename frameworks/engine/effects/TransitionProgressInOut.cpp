#include "effects/TransitionProgressInOut.h"

#include "renderer/ProgressTimer.h"

namespace tesmo
{

TransitionProgressInOut* TransitionProgressInOut::create(float duration, Scene* scene)
{
    return initialised(new TransitionProgressInOut(), duration, scene);
}

ProgressTimer* TransitionProgressInOut::progressTimerNodeWithRenderTexture(RenderTexture* texture)
{
    ProgressTimer* node = centredTimerOf(texture);
    if (node == nullptr)
        return nullptr;
    node->setType(ProgressTimer::Type::BAR);
    node->setMidpoint(Vec2(0.5f, 0.5f));
    node->setBarChangeRate(Vec2(1.0f, 1.0f));
    node->setPercentage(0.0f);
    return node;
}

void TransitionProgressInOut::sceneOrder()
{
    _isInSceneOnTop = false;
}

void TransitionProgressInOut::setupTransition()
{
    _sceneToBeModified = _inScene;
    _from = 0.0f;
    _to = 100.0f;
}

} // namespace tesmo
