#include "effects/TransitionFlipY.h"

#include "actions/DelayTime.h"
#include "actions/Hide.h"
#include "actions/OrbitCamera.h"
#include "actions/Sequence.h"
#include "actions/Show.h"

namespace tesmo
{

TransitionFlipY* TransitionFlipY::create(float duration, Scene* scene, Orientation orientation)
{
    return initialisedOriented(new TransitionFlipY(), duration, scene, orientation);
}

TransitionFlipY* TransitionFlipY::create(float duration, Scene* scene)
{
    return create(duration, scene, Orientation::UP_OVER);
}

void TransitionFlipY::onEnter()
{
    TransitionSceneOriented::onEnter();
    if (!isInitialised())
        return;
    _inScene->setVisible(false);
    const FlipCameras cameras = flipCameras(Orientation::UP_OVER, 90.0f, 90.0f);
    const float half = _duration / 2.0f;
    runOwnAction(_inScene, Sequence::create(DelayTime::create(half), Show::create(), cameras.inCamera,
                                            finishAction(), nullptr));
    runOwnAction(_outScene, Sequence::create(cameras.outCamera, Hide::create(), DelayTime::create(half), nullptr));
}

} // namespace tesmo
