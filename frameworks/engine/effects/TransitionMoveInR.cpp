/*
 * Starts the incoming scene one window width right of the origin; the inherited onEnter does the
 * eased move.
 */
#include "effects/TransitionMoveInR.h"

#include "core/Director.h"

namespace tesmo
{

TransitionMoveInR* TransitionMoveInR::create(float duration, Scene* scene)
{
    return initialised(new TransitionMoveInR(), duration, scene);
}

void TransitionMoveInR::initScenes()
{
    const Size& size = Director::getInstance()->getWinSize();
    _inScene->setPosition(Vec2(size.width, 0.0f));
}

} // namespace tesmo
