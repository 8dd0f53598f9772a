/*
 * Runs a shrinking spin on the outgoing scene and its reverse on the incoming one, whose end calls
 * finish.
 */
#include "effects/TransitionRotoZoom.h"

#include "actions/DelayTime.h"
#include "actions/RotateBy.h"
#include "actions/ScaleBy.h"
#include "actions/Sequence.h"
#include "actions/Spawn.h"

namespace tesmo
{

TransitionRotoZoom* TransitionRotoZoom::create(float duration, Scene* scene)
{
    return initialised(new TransitionRotoZoom(), duration, scene);
}

void TransitionRotoZoom::onEnter()
{
    TransitionScene::onEnter();
    if (!isInitialised())
        return;
    // The reversed ScaleBy multiplies by 1000, which brings this start back to 1.
    _inScene->setScale(0.001f);
    _outScene->setScale(1.0f);
    _inScene->setAnchorPoint(Vec2(0.5f, 0.5f));
    _outScene->setAnchorPoint(Vec2(0.5f, 0.5f));

    const float half = _duration / 2.0f;
    // Reversing also moves the delay to the front: with duration 2, one scene shrinks from 0 to 1
    // s and the other grows from 1 to 2 s.
    auto* rotoZoom = Sequence::create(
        Spawn::create(ScaleBy::create(half, 0.001f), RotateBy::create(half, 720.0f), nullptr),
        DelayTime::create(half), nullptr);
    runOwnAction(_outScene, rotoZoom);
    runOwnAction(_inScene, Sequence::create(rotoZoom->reverse(), finishAction(), nullptr));
}

} // namespace tesmo
