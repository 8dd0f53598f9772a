#pragma once

#include "effects/TransitionEaseScene.h"
#include "effects/TransitionScene.h"

namespace tesmo
{

// Both scenes slide to the right, the incoming one coming in from the left, under the other.
class TransitionSlideInL : public TransitionScene, public TransitionEaseScene
{
public:
    static TransitionSlideInL* create(float duration, Scene* scene);

    ActionInterval* easeActionWithAction(ActionInterval* action) override;
    // A new move of both scenes by the window's side less half a point, at each call.
    virtual ActionInterval* action();

    void onEnter() override;

protected:
    TransitionSlideInL() = default;
    ~TransitionSlideInL() override = default;

    void sceneOrder() override;
    virtual void initScenes();

    // The window's width and height less half a point: the slide leaves no seam.
    static Size slideDistance();
};

} // namespace tesmo
