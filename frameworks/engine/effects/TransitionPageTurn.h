#pragma once

#include "effects/TransitionScene.h"
#include "renderer/CustomCommand.h"

namespace tesmo
{

class NodeGrid;

// The outgoing scene turns away like a page, uncovering the incoming one; backwards, the
// incoming scene turns back onto the screen over the outgoing one. The turning page is drawn
// with polygon offset, over the flat one.
class TransitionPageTurn : public TransitionScene
{
public:
    static constexpr float POLYGON_OFFSET_FACTOR = -20.0f;
    static constexpr float POLYGON_OFFSET_UNITS = -20.0f;

    static TransitionPageTurn* create(float duration, Scene* scene, bool backwards);

    // Not initialised: it holds no scene until initWithDuration.
    TransitionPageTurn();

    // False for the scenes TransitionScene refuses.
    bool initWithDuration(float duration, Scene* scene, bool backwards);
    using TransitionScene::initWithDuration;

    // The page turn over the duration on a grid of that size, played backwards when set so.
    ActionInterval* actionWithSize(const Size& gridSize);

    NodeGrid* getInSceneProxy() const { return _inSceneProxy; }
    NodeGrid* getOutSceneProxy() const { return _outSceneProxy; }
    bool isBackwards() const { return _back; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    using Node::draw;
    void onEnter() override;
    void onExit() override;

protected:
    ~TransitionPageTurn() override;

    void sceneOrder() override;
    void onEnablePolygonOffset();
    void onDisablePolygonOffset();

    NodeGrid* _inSceneProxy = nullptr;
    NodeGrid* _outSceneProxy = nullptr;
    bool _back = false;
    CustomCommand _enableOffsetCmd;
    CustomCommand _disableOffsetCmd;
};

} // namespace tesmo
