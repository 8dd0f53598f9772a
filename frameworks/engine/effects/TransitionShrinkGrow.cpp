/*
 * Scales both scenes at once over the full duration, each about its own anchor, and finishes after
 * the outgoing one.
 */
#include "effects/TransitionShrinkGrow.h"

#include "actions/EaseOut.h"
#include "actions/ScaleTo.h"
#include "actions/Sequence.h"

namespace tesmo
{

TransitionShrinkGrow* TransitionShrinkGrow::create(float duration, Scene* scene)
{
    return initialised(new TransitionShrinkGrow(), duration, scene);
}

ActionInterval* TransitionShrinkGrow::easeActionWithAction(ActionInterval* action)
{
    return EaseOut::create(action, 2.0f);
}

void TransitionShrinkGrow::onEnter()
{
    TransitionScene::onEnter();
    if (!isInitialised())
        return;
    _inScene->setScale(0.001f);
    _outScene->setScale(1.0f);
    // The anchors are the points that stay put: in a scene 900 wide, x 600 for the incoming and
    // 300 for the outgoing.
    _inScene->setAnchorPoint(Vec2(2.0f / 3.0f, 0.5f));
    _outScene->setAnchorPoint(Vec2(1.0f / 3.0f, 0.5f));

    runOwnAction(_inScene, easeActionWithAction(ScaleTo::create(_duration, 1.0f)));
    // The 0.01 does not outlast the transition, as finish sets both scales back to 1.
    runOwnAction(_outScene,
                 Sequence::create(easeActionWithAction(ScaleTo::create(_duration, 0.01f)), finishAction(), nullptr));
}

} // namespace tesmo
