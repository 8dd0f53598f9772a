/*
 * Runs a subclass's tile action on a grid proxy that stands for the outgoing scene. The
 * constructor retains the proxy and the destructor releases it; onEnter puts it to use, draw
 * passes it to visitScenes, and onExit ends its use.
 */
#include "effects/TransitionTiledOutScene.h"

#include "effects/NodeGrid.h"

namespace tesmo
{

TransitionTiledOutScene::TransitionTiledOutScene() : _outSceneProxy(NodeGrid::create())
{
    _outSceneProxy->retain();
}

TransitionTiledOutScene::~TransitionTiledOutScene()
{
    _outSceneProxy->release();
}

void TransitionTiledOutScene::sceneOrder()
{
    _isInSceneOnTop = false;
}

ActionInterval* TransitionTiledOutScene::easeActionWithAction(ActionInterval* action)
{
    return action;
}

void TransitionTiledOutScene::onEnter()
{
    TransitionScene::onEnter();
    if (!isInitialised())
        return;
    enterProxy(_outSceneProxy, _outScene);
    ActionInterval* tiles = outSceneTilesAction(tileGridSize());
    // A null action skips the easing but still goes to runOnProxy.
    runOnProxy(_outSceneProxy, tiles != nullptr ? easeActionWithAction(tiles) : nullptr);
}

void TransitionTiledOutScene::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    Scene::draw(renderer, transform, flags);
    if (isInitialised())
        visitScenes(renderer, transform, flags, _outSceneProxy);
}

void TransitionTiledOutScene::onExit()
{
    // Before the base class's onExit, the reverse of onEnter's order.
    exitProxy(_outSceneProxy);
    TransitionScene::onExit();
}

} // namespace tesmo
