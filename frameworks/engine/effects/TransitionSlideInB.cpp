/*
 * Turns the inherited slide upwards: with a window 640 high, the incoming scene starts at y -639.5
 * and both scenes move by 639.5.
 */
#include "effects/TransitionSlideInB.h"

#include "actions/MoveBy.h"

namespace tesmo
{

TransitionSlideInB* TransitionSlideInB::create(float duration, Scene* scene)
{
    return initialised(new TransitionSlideInB(), duration, scene);
}

void TransitionSlideInB::sceneOrder()
{
    _isInSceneOnTop = true;
}

ActionInterval* TransitionSlideInB::action()
{
    return MoveBy::create(_duration, Vec2(0.0f, slideDistance().height));
}

void TransitionSlideInB::initScenes()
{
    _inScene->setPosition(Vec2(0.0f, -slideDistance().height));
}

} // namespace tesmo
