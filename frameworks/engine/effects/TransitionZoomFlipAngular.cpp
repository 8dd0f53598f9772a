#include "effects/TransitionZoomFlipAngular.h"

#include "actions/DelayTime.h"
#include "actions/Hide.h"
#include "actions/OrbitCamera.h"
#include "actions/ScaleTo.h"
#include "actions/Sequence.h"
#include "actions/Show.h"
#include "actions/Spawn.h"

namespace tesmo
{

TransitionZoomFlipAngular* TransitionZoomFlipAngular::create(float duration, Scene* scene, Orientation orientation)
{
    return initialisedOriented(new TransitionZoomFlipAngular(), duration, scene, orientation);
}

TransitionZoomFlipAngular* TransitionZoomFlipAngular::create(float duration, Scene* scene)
{
    return create(duration, scene, Orientation::RIGHT_OVER);
}

void TransitionZoomFlipAngular::onEnter()
{
    TransitionSceneOriented::onEnter();
    if (!isInitialised())
        return;
    _inScene->setVisible(false);
    _inScene->setScale(0.5f);
    const FlipCameras cameras = flipCameras(Orientation::RIGHT_OVER, -45.0f, 45.0f);
    const float half = _duration / 2.0f;
    runOwnAction(_inScene,
                 Sequence::create(DelayTime::create(half),
                                  Spawn::create(cameras.inCamera, ScaleTo::create(half, 1.0f), Show::create(), nullptr),
                                  finishAction(), nullptr));
    runOwnAction(_outScene, Sequence::create(Spawn::create(cameras.outCamera, ScaleTo::create(half, 0.5f), nullptr),
                                             Hide::create(), DelayTime::create(half), nullptr));
}

} // namespace tesmo
