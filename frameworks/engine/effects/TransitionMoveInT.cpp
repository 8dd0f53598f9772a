/*
 * Starts the incoming scene one window height above the origin; the inherited onEnter does the
 * eased move.
 */
#include "effects/TransitionMoveInT.h"

#include "core/Director.h"

namespace tesmo
{

TransitionMoveInT* TransitionMoveInT::create(float duration, Scene* scene)
{
    return initialised(new TransitionMoveInT(), duration, scene);
}

void TransitionMoveInT::initScenes()
{
    const Size& size = Director::getInstance()->getWinSize();
    _inScene->setPosition(Vec2(0.0f, size.height));
}

} // namespace tesmo
