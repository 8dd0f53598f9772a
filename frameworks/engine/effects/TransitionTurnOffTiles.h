#pragma once

#include "effects/TransitionEaseScene.h"
#include "effects/TransitionScene.h"

namespace tesmo
{

class NodeGrid;

// The outgoing scene's tiles switch off in a random order, uncovering the incoming scene.
class TransitionTurnOffTiles : public TransitionScene, public TransitionEaseScene
{
public:
    static TransitionTurnOffTiles* create(float duration, Scene* scene);

    // The action itself.
    ActionInterval* easeActionWithAction(ActionInterval* action) override;

    NodeGrid* getOutSceneProxy() const { return _outSceneProxy; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    using Node::draw;
    void onEnter() override;
    void onExit() override;

protected:
    TransitionTurnOffTiles();
    ~TransitionTurnOffTiles() override;

    void sceneOrder() override;

    NodeGrid* _outSceneProxy = nullptr;
};

} // namespace tesmo
