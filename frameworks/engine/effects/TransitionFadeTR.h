#pragma once

#include "effects/TransitionEaseScene.h"
#include "effects/TransitionScene.h"

namespace tesmo
{

class NodeGrid;

// The outgoing scene's tiles fade out from the bottom-left towards the top-right corner,
// uncovering the incoming scene.
class TransitionFadeTR : public TransitionScene, public TransitionEaseScene
{
public:
    static TransitionFadeTR* create(float duration, Scene* scene);

    // The tile fade over the whole duration on a grid of that size.
    virtual ActionInterval* actionWithSize(const Size& size);
    // The action itself.
    ActionInterval* easeActionWithAction(ActionInterval* action) override;

    NodeGrid* getOutSceneProxy() const { return _outSceneProxy; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    using Node::draw;
    void onEnter() override;
    void onExit() override;

protected:
    TransitionFadeTR();
    ~TransitionFadeTR() override;

    void sceneOrder() override;

    NodeGrid* _outSceneProxy = nullptr;
};

} // namespace tesmo
