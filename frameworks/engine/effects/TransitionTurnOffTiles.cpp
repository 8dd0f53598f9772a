#include "effects/TransitionTurnOffTiles.h"

#include "effects/NodeGrid.h"
#include "effects/TurnOffTiles.h"

namespace tesmo
{

TransitionTurnOffTiles* TransitionTurnOffTiles::create(float duration, Scene* scene)
{
    return initialised(new TransitionTurnOffTiles(), duration, scene);
}

TransitionTurnOffTiles::TransitionTurnOffTiles() : _outSceneProxy(NodeGrid::create())
{
    _outSceneProxy->retain();
}

TransitionTurnOffTiles::~TransitionTurnOffTiles()
{
    _outSceneProxy->release();
}

void TransitionTurnOffTiles::sceneOrder()
{
    _isInSceneOnTop = false;
}

ActionInterval* TransitionTurnOffTiles::easeActionWithAction(ActionInterval* action)
{
    return action;
}

void TransitionTurnOffTiles::onEnter()
{
    TransitionScene::onEnter();
    if (!isInitialised())
        return;
    enterProxy(_outSceneProxy, _outScene);
    ActionInterval* tiles = TurnOffTiles::create(_duration, tileGridSize());
    runOnProxy(_outSceneProxy, tiles != nullptr ? easeActionWithAction(tiles) : nullptr);
}

void TransitionTurnOffTiles::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    Scene::draw(renderer, transform, flags);
    if (isInitialised())
        visitScenes(renderer, transform, flags, _outSceneProxy);
}

void TransitionTurnOffTiles::onExit()
{
    exitProxy(_outSceneProxy);
    TransitionScene::onExit();
}

} // namespace tesmo
