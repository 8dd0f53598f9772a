/*
 * Places the incoming scene beside the window, then moves both scenes by the same eased step;
 * subclasses change direction and drawing order through initScenes, action and sceneOrder.
 */
#include "effects/TransitionSlideInL.h"

#include "actions/EaseOut.h"
#include "actions/MoveBy.h"
#include "actions/Sequence.h"
#include "core/Director.h"

namespace tesmo
{

TransitionSlideInL* TransitionSlideInL::create(float duration, Scene* scene)
{
    return initialised(new TransitionSlideInL(), duration, scene);
}

Size TransitionSlideInL::slideDistance()
{
    const Size& size = Director::getInstance()->getWinSize();
    return Size(size.width - 0.5f, size.height - 0.5f);
}

void TransitionSlideInL::sceneOrder()
{
    // Called from initWithDuration, so the order is settled before the transition is entered.
    _isInSceneOnTop = false;
}

ActionInterval* TransitionSlideInL::easeActionWithAction(ActionInterval* action)
{
    return EaseOut::create(action, 2.0f);
}

ActionInterval* TransitionSlideInL::action()
{
    return MoveBy::create(_duration, Vec2(slideDistance().width, 0.0f));
}

void TransitionSlideInL::initScenes()
{
    // Must be the exact opposite of the move in action: in a window 960 wide, -959.5 plus 959.5
    // ends at 0.
    _inScene->setPosition(Vec2(-slideDistance().width, 0.0f));
}

void TransitionSlideInL::onEnter()
{
    TransitionScene::onEnter();
    if (!isInitialised())
        return;
    initScenes();
    // Each scene needs its own move, since a running action is bound to one target.
    ActionInterval* inAction = action();
    ActionInterval* outAction = action();
    runOwnAction(_inScene, easeActionWithAction(inAction));
    runOwnAction(_outScene, Sequence::create(easeActionWithAction(outAction), finishAction(), nullptr));
}

} // namespace tesmo
