/*
 * Starts the incoming scene one window height below the origin; the inherited onEnter then moves
 * it to the origin.
 */
#include "effects/TransitionMoveInB.h"

#include "core/Director.h"

namespace tesmo
{

TransitionMoveInB* TransitionMoveInB::create(float duration, Scene* scene)
{
    return initialised(new TransitionMoveInB(), duration, scene);
}

void TransitionMoveInB::initScenes()
{
    const Size& size = Director::getInstance()->getWinSize();
    _inScene->setPosition(Vec2(0.0f, -size.height));
}

} // namespace tesmo
