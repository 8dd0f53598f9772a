/*
 * Turns the inherited slide downwards: with a window 640 high, the incoming scene starts at y
 * 639.5 and both scenes move by -639.5.
 */
#include "effects/TransitionSlideInT.h"

#include "actions/MoveBy.h"

namespace tesmo
{

TransitionSlideInT* TransitionSlideInT::create(float duration, Scene* scene)
{
    return initialised(new TransitionSlideInT(), duration, scene);
}

void TransitionSlideInT::sceneOrder()
{
    _isInSceneOnTop = false;
}

ActionInterval* TransitionSlideInT::action()
{
    return MoveBy::create(_duration, Vec2(0.0f, -slideDistance().height));
}

void TransitionSlideInT::initScenes()
{
    _inScene->setPosition(Vec2(0.0f, slideDistance().height));
}

} // namespace tesmo
