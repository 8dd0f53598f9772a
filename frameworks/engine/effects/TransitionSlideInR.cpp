/*
 * Mirrors the inherited slide: with a window 960 wide, the incoming scene starts at x 959.5 and
 * both scenes move by -959.5.
 */
#include "effects/TransitionSlideInR.h"

#include "actions/MoveBy.h"

namespace tesmo
{

TransitionSlideInR* TransitionSlideInR::create(float duration, Scene* scene)
{
    return initialised(new TransitionSlideInR(), duration, scene);
}

void TransitionSlideInR::sceneOrder()
{
    _isInSceneOnTop = true;
}

ActionInterval* TransitionSlideInR::action()
{
    return MoveBy::create(_duration, Vec2(-slideDistance().width, 0.0f));
}

void TransitionSlideInR::initScenes()
{
    _inScene->setPosition(Vec2(slideDistance().width, 0.0f));
}

} // namespace tesmo
