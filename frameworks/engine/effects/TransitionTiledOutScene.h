#pragma once

#include "effects/TransitionEaseScene.h"
#include "effects/TransitionScene.h"

namespace tesmo
{

class NodeGrid;

// The outgoing scene drawn through a grid while a tile action, over the whole duration,
// uncovers the incoming scene beneath it.
class TransitionTiledOutScene : public TransitionScene, public TransitionEaseScene
{
public:
    // The action itself.
    ActionInterval* easeActionWithAction(ActionInterval* action) override;

    NodeGrid* getOutSceneProxy() const { return _outSceneProxy; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    using Node::draw;
    void onEnter() override;
    void onExit() override;

protected:
    TransitionTiledOutScene();
    ~TransitionTiledOutScene() override;

    void sceneOrder() override;

    // The tile action run on the outgoing scene's grid of that size.
    virtual ActionInterval* outSceneTilesAction(const Size& size) = 0;

    NodeGrid* _outSceneProxy = nullptr;
};

} // namespace tesmo
