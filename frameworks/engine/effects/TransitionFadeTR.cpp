#include "effects/TransitionFadeTR.h"

#include "effects/FadeOutTRTiles.h"
#include "effects/NodeGrid.h"

namespace tesmo
{

TransitionFadeTR* TransitionFadeTR::create(float duration, Scene* scene)
{
    return initialised(new TransitionFadeTR(), duration, scene);
}

TransitionFadeTR::TransitionFadeTR() : _outSceneProxy(NodeGrid::create())
{
    _outSceneProxy->retain();
}

TransitionFadeTR::~TransitionFadeTR()
{
    _outSceneProxy->release();
}

void TransitionFadeTR::sceneOrder()
{
    _isInSceneOnTop = false;
}

ActionInterval* TransitionFadeTR::actionWithSize(const Size& size)
{
    return FadeOutTRTiles::create(_duration, size);
}

ActionInterval* TransitionFadeTR::easeActionWithAction(ActionInterval* action)
{
    return action;
}

void TransitionFadeTR::onEnter()
{
    TransitionScene::onEnter();
    if (!isInitialised())
        return;
    enterProxy(_outSceneProxy, _outScene);
    ActionInterval* tiles = actionWithSize(tileGridSize());
    runOnProxy(_outSceneProxy, tiles != nullptr ? easeActionWithAction(tiles) : nullptr);
}

void TransitionFadeTR::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    Scene::draw(renderer, transform, flags);
    if (isInitialised())
        visitScenes(renderer, transform, flags, _outSceneProxy);
}

void TransitionFadeTR::onExit()
{
    exitProxy(_outSceneProxy);
    TransitionScene::onExit();
}

} // namespace tesmo
