#include "effects/TransitionFlipAngular.h"

#include "actions/DelayTime.h"
#include "actions/Hide.h"
#include "actions/OrbitCamera.h"
#include "actions/Sequence.h"
#include "actions/Show.h"

namespace tesmo
{

TransitionFlipAngular* TransitionFlipAngular::create(float duration, Scene* scene, Orientation orientation)
{
    return initialisedOriented(new TransitionFlipAngular(), duration, scene, orientation);
}

TransitionFlipAngular* TransitionFlipAngular::create(float duration, Scene* scene)
{
    return create(duration, scene, Orientation::RIGHT_OVER);
}

void TransitionFlipAngular::onEnter()
{
    TransitionSceneOriented::onEnter();
    if (!isInitialised())
        return;
    _inScene->setVisible(false);
    const FlipCameras cameras = flipCameras(Orientation::RIGHT_OVER, -45.0f, 45.0f);
    const float half = _duration / 2.0f;
    runOwnAction(_inScene, Sequence::create(DelayTime::create(half), Show::create(), cameras.inCamera,
                                            finishAction(), nullptr));
    runOwnAction(_outScene, Sequence::create(cameras.outCamera, Hide::create(), DelayTime::create(half), nullptr));
}

} // namespace tesmo
