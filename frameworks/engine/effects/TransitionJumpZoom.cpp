/*
 * Animates both scenes with separate sequences on one timeline, and the incoming scene's sequence
 * ends the transition.
 */
#include "effects/TransitionJumpZoom.h"

#include "actions/DelayTime.h"
#include "actions/JumpBy.h"
#include "actions/ScaleTo.h"
#include "actions/Sequence.h"
#include "core/Director.h"

namespace tesmo
{

TransitionJumpZoom* TransitionJumpZoom::create(float duration, Scene* scene)
{
    return initialised(new TransitionJumpZoom(), duration, scene);
}

void TransitionJumpZoom::onEnter()
{
    TransitionScene::onEnter();
    if (!isInitialised())
        return;
    const Size size = Director::getInstance()->getWinSize();
    _inScene->setScale(0.5f);
    // Starts one window width to the right, so the jump by minus that width lands it at x = 0.
    _inScene->setPosition(Vec2(size.width, 0.0f));
    _inScene->setAnchorPoint(Vec2(0.5f, 0.5f));
    _outScene->setAnchorPoint(Vec2(0.5f, 0.5f));

    const float quarter = _duration / 4.0f;
    // With a duration of 2, the outgoing scene shrinks until 0.5 and jumps until 1; the incoming
    // one waits until 1, jumps until 1.5 and grows until 2. The second scene needs its own clone,
    // as an action drives one target.
    auto* jump = JumpBy::create(quarter, Vec2(-size.width, 0.0f), size.width / 4.0f, 2);
    runOwnAction(_outScene, Sequence::create(ScaleTo::create(quarter, 0.5f), jump, nullptr));
    runOwnAction(_inScene,
                 Sequence::create(DelayTime::create(_duration / 2.0f),
                                  Sequence::create(jump->clone(), ScaleTo::create(quarter, 1.0f), nullptr),
                                  finishAction(), nullptr));
}

} // namespace tesmo
