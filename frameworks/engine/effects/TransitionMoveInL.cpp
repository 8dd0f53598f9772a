/*
 * Slides the incoming scene to the origin and then finishes. onEnter joins three virtual steps,
 * initScenes, action and easeActionWithAction, so a subclass can change the side by overriding
 * initScenes alone.
 */
#include "effects/TransitionMoveInL.h"

#include "actions/EaseOut.h"
#include "actions/MoveTo.h"
#include "actions/Sequence.h"
#include "core/Director.h"

namespace tesmo
{

TransitionMoveInL* TransitionMoveInL::create(float duration, Scene* scene)
{
    return initialised(new TransitionMoveInL(), duration, scene);
}

ActionInterval* TransitionMoveInL::action()
{
    return MoveTo::create(_duration, Vec2::ZERO);
}

ActionInterval* TransitionMoveInL::easeActionWithAction(ActionInterval* action)
{
    return EaseOut::create(action, 2.0f);
}

void TransitionMoveInL::initScenes()
{
    _inScene->setPosition(Vec2(-Director::getInstance()->getWinSize().width, 0.0f));
}

void TransitionMoveInL::onEnter()
{
    TransitionScene::onEnter();
    if (!isInitialised())
        return;
    // The start position must be set before the move runs, because the move has a fixed end but
    // begins wherever the scene stands.
    initScenes();
    runOwnAction(_inScene, Sequence::create(easeActionWithAction(action()), finishAction(), nullptr));
}

} // namespace tesmo
