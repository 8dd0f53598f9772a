#pragma once

#include "effects/TransitionEaseScene.h"
#include "effects/TransitionScene.h"

namespace tesmo
{

class NodeGrid;

// The outgoing scene splits into three columns that move apart; the incoming scene's columns
// then move back together.
class TransitionSplitCols : public TransitionScene, public TransitionEaseScene
{
public:
    static TransitionSplitCols* create(float duration, Scene* scene);

    // The split over half the duration.
    virtual ActionInterval* action();
    // Eased in and out with rate 3.
    ActionInterval* easeActionWithAction(ActionInterval* action) override;

    // Points the grid proxy at the incoming scene.
    void switchTargetToInscene();
    NodeGrid* getGridProxy() const { return _gridProxy; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    using Node::draw;
    void onEnter() override;
    void onExit() override;

protected:
    TransitionSplitCols();
    ~TransitionSplitCols() override;

    NodeGrid* _gridProxy = nullptr;
};

} // namespace tesmo
