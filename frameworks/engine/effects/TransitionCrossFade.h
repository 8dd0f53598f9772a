#pragma once

#include "effects/TransitionScene.h"

namespace tesmo
{

// Cross-fades two pictures of the scenes taken once, when it enters: the outgoing picture
// fades away over the incoming one. The scenes themselves are not drawn.
class TransitionCrossFade : public TransitionScene
{
public:
    static TransitionCrossFade* create(float duration, Scene* scene);

    // Draws nothing: the pictures are its children.
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    using Node::draw;
    void onEnter() override;
    void onExit() override;

protected:
    TransitionCrossFade() = default;
    ~TransitionCrossFade() override = default;
};

} // namespace tesmo
